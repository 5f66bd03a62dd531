// OpenGL for the engine: the fixed-function 1.1 API, GLU, and the multitexture entry
// points fetched at start-up (through the platform layer) by brixCheckExtensions.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glext.h>

// The system headers may declare these names as functions; every engine call goes
// through the fetched pointers instead.
extern PFNGLMULTITEXCOORD2FARBPROC brixglMultiTexCoord2fARB;
extern PFNGLACTIVETEXTUREARBPROC brixglActiveTextureARB;
extern PFNGLCLIENTACTIVETEXTUREARBPROC brixglClientActiveTextureARB;
#define glMultiTexCoord2fARB brixglMultiTexCoord2fARB
#define glActiveTextureARB brixglActiveTextureARB
#define glClientActiveTextureARB brixglClientActiveTextureARB

// Framebuffer objects (GL_ARB_framebuffer_object or GL_EXT_framebuffer_object), fetched by
// brixFetchFramebufferEntryPoints; null where the driver has neither.
extern PFNGLGENFRAMEBUFFERSEXTPROC brixglGenFramebuffersEXT;
extern PFNGLBINDFRAMEBUFFEREXTPROC brixglBindFramebufferEXT;
extern PFNGLFRAMEBUFFERTEXTURE2DEXTPROC brixglFramebufferTexture2DEXT;
extern PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC brixglCheckFramebufferStatusEXT;
#define glGenFramebuffersEXT brixglGenFramebuffersEXT
#define glBindFramebufferEXT brixglBindFramebufferEXT
#define glFramebufferTexture2DEXT brixglFramebufferTexture2DEXT
#define glCheckFramebufferStatusEXT brixglCheckFramebufferStatusEXT
