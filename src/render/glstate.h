// The render layer's own view of the GL context: every state change the engine makes goes
// through these calls, which remember what is set and send only what differs. Inside
// src/render only; the public face is render/state.h.
#pragma once

#include <cstdint>

#include "render/gl.h"

enum { GLS_UNITS = 4 };

// A fresh context: everything at GL's initial values (the viewport and scissor box read
// from it). Called once the context is current, before anything is drawn.
void glsReset();
// Nothing known: the next call of each setter always reaches the GL. For code that talked
// to the GL directly (tests, tools).
void glsForget();

// Capabilities. Texture targets and coordinate generation act on the active unit, as in GL.
void glsSetEnabled(GLenum cap, bool on);
inline void glsEnable(GLenum cap) {
    glsSetEnabled(cap, true);
}
inline void glsDisable(GLenum cap) {
    glsSetEnabled(cap, false);
}

void glsActiveTexture(int unit); // 0..3
int glsActiveUnit();
void glsBindTexture(GLuint name); // GL_TEXTURE_2D of the active unit
GLuint glsBoundTexture(int unit);
// Texture parameters of the texture bound to the active unit, remembered per texture.
void glsTexParameter(GLenum pname, GLint value);
// A texture name that is new (or deleted): nothing is known about it, and no unit holds it.
void glsTextureNameRenewed(GLuint name);
// A level of the texture bound to the active unit was given storage of this size (level 0's
// is remembered, per texture).
void glsTextureLevelSize(int level, int width, int height);
// Level 0's size of a texture; false when not known.
bool glsTextureSize(GLuint name, int* width, int* height);

// GL_CLAMP emulated by the shader backend's programs: the GL samples such textures clamped
// to the edge and the programs fade toward the border colour themselves. Always on WebGL,
// which has no GL_CLAMP; natively a switch (the fixed backend keeps the real GL_CLAMP).
void glsSetClampEmulation(bool on);
bool glsClampEmulation();
// The axes on which the programs must draw a texture's border now: GL_CLAMP asked for,
// linear filtering, its size known, and the GL given GL_CLAMP_TO_EDGE in its place.
enum : unsigned { GLS_CLAMP_S = 1, GLS_CLAMP_T = 2 };
unsigned glsClampBorderAxes(GLuint name);
// The framebuffer object drawn into, 0 for the window. Outside the saved brackets: each
// pass binds its own and puts back the one it found.
void glsBindFramebuffer(GLuint name);
GLuint glsBoundFramebuffer();
void glsTexEnv(GLenum pname, GLint value);
void glsTexEnvColor(const float colour[4]);
void glsTexGenMode(GLenum coord, GLint mode); // GL_S or GL_T
void glsObjectPlane(GLenum coord, const float plane[4]);

void glsBlendFunc(GLenum source, GLenum destination);
void glsAlphaFunc(GLenum func, float ref);
void glsDepthFunc(GLenum func);
void glsDepthMask(bool on);
void glsCullFace(GLenum face);
void glsFrontFace(GLenum face);
void glsShadeModel(GLenum model);
void glsStencilFunc(GLenum func, GLint ref, GLuint mask);
void glsStencilOp(GLenum fail, GLenum depthFail, GLenum depthPass);
void glsColorMask(bool on);
void glsHint(GLenum target, GLenum mode);
void glsFogMode(GLint mode);
void glsFogDensity(float density);
void glsFogRange(float start, float end);
void glsFogColor(const float colour[4]);
void glsViewport(int x, int y, int width, int height);
void glsViewportOf(int viewport[4]); // as last set
void glsScissor(int x, int y, int width, int height);
void glsClearColor(float r, float g, float b, float a);
void glsClearDepth(double depth);
void glsMaterialDefaults();
// Pixel unpacking for uploads: tightly packed rows of four bytes a texel.
void glsUnpackTightly();

// Current vertex values, as immediate mode leaves them.
void glsColor(const float colour[4]);
void glsTexCoord(int unit, float s, float t);
// After drawing arrays of colours and coordinates: the GL's current values are unknown.
void glsForgetCurrentValues();
const float* glsCurrentColor();
const float* glsCurrentTexCoord(int unit);

// Matrix stacks: modelview, projection and one texture stack per unit. Every change is
// loaded into the GL at once (only when the top differs from what the GL holds).
enum { GLS_MODELVIEW = 0, GLS_PROJECTION = 1, GLS_TEXTURE = 2 };
void glsMatrixMode(int mode);
int glsCurrentMatrixMode();
void glsLoadIdentity();
void glsLoadMatrix(const float m[16]);
void glsMultMatrix(const float m[16]);
void glsPushMatrix();
void glsPopMatrix();
void glsRotate(float angle, float x, float y, float z);
void glsScale(float x, float y, float z);
void glsTranslate(float x, float y, float z);
void glsOrtho(double left, double right, double bottom, double top, double zNear, double zFar);
void glsPerspective(double fovy, double aspect, double zNear, double zFar);
void glsLookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY,
               double centerZ, double upX, double upY, double upZ);
// The top of a stack (texture: the active unit's).
const float* glsTopMatrix(int mode);

// Engine-side attribute brackets: everything above except the blend factors, the alpha
// function, the colour mask, the clear colour and the scissor box (which outlive a
// bracket), plus the three matrix stacks of the active unit.
void glsPushState();
void glsPopState();

// Backends --------------------------------------------------------------------------------
// false while the shader backend draws: the fixed pipeline's state (texture environment,
// coordinate generation, fog, alpha test, matrices, current values) stays in the record
// and never reaches the GL. glsSendFixedState hands it all over and sets this true again.
extern bool glsSendsFixedState;
void glsSendFixedState();
// Changes at every change of what a generated program depends on (not the matrices).
uint32_t glsFixedSerial();
bool glsIsEnabled(GLenum cap);               // a capability that lives once per context
bool glsUnitIsEnabled(int unit, GLenum cap); // a texture target or coordinate generation
GLint glsUnitTexEnv(int unit, GLenum pname);
const float* glsUnitEnvColor(int unit);
GLint glsUnitGenMode(int unit, int coord); // 0: s, 1: t
const float* glsUnitObjectPlane(int unit, int coord);
void glsAlphaTestOf(GLenum* func, float* ref);
void glsFogOf(GLint* mode, float* density, float* start, float* end, const float** colour);
// Stack 0 modelview, 1 projection, 2 + u unit u's texture matrix.
const float* glsStackTop(int stack);
