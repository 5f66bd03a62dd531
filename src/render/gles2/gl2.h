// The programmable GL the shader backend uses (GL 2.0 / GLSL, the subset ES 2.0 shares),
// fetched from the current context through the platform layer.
#pragma once

#include "render/gl.h"

// Each entry pairs a function-pointer type with the GL name it is looked up by. The list is
// expanded three times: once to declare, once to define and once to fetch a brix_ prefixed pointer
// per entry. Adding one line here therefore adds the pointer in all three places. The quoted name
// is passed to the lookup unchanged, so it must be exactly the name the context exports. Texture
// binding, framebuffer and active-unit calls made beside these are not in the list and are called
// directly.
#define BRIX_GL2_ENTRY_POINTS(X)                                                                   \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                       \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                       \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                     \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                         \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                               \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                                       \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                     \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                       \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                                           \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                         \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                             \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                     \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                           \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                                             \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                                                             \
    X(PFNGLUNIFORM2FVPROC, glUniform2fv)                                                           \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                                                           \
    X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)                                               \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                                               \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                         \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                 \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)                               \
    X(PFNGLVERTEXATTRIB4FVPROC, glVertexAttrib4fv)                                                 \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                           \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                           \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                                           \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)

// These are extern declarations matching the definitions in gl2.cpp. Every pointer stays null
// until gl2FetchEntryPoints has run, so none may be called before that fetch returns 1.
#define BRIX_GL2_DECLARE(type, name) extern type brix_##name;
// The pointers are shared process-wide and hold whatever addresses the lookup returned for the
// context current at the last fetch.
BRIX_GL2_ENTRY_POINTS(BRIX_GL2_DECLARE)
#undef BRIX_GL2_DECLARE

// 1 when every entry point above exists in the current context.
int gl2FetchEntryPoints();
