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
