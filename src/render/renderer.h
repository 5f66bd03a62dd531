// The render backend: the fixed-function pipeline (GL 1.3 with four units and combiners)
// or programs generated from the same state (GLSL 1.10 / GLSL ES 1.00). Chosen once per
// context; the pictures of both agree to within rounding.
#pragma once

enum BrixRendererChoice {
    BRIX_RENDERER_AUTO = 0,
    BRIX_RENDERER_FIXED = 1,
    BRIX_RENDERER_SHADER = 2
};

// "auto", "fixed" or "shader"; -1 for anything else.
int brixParseRenderer(const char* text);
// The command line's choice, which wins over BRIX_RENDERER in the environment; takes effect
// at the next context (or brixResetRenderState).
void brixRequestRenderer(int choice);
// What is asked for: the command line's choice, else BRIX_RENDERER's, else auto.
int brixRequestedRenderer();
// Picks the backend for the current context. The shader backend where it was asked for
// (auto asks for it where its pictures are known to match) and the context has GLSL and
// compiles every kind of program the generator makes; otherwise the fixed one, with a
// warning on stderr naming why when the shader backend was asked for.
void brixSelectRenderer();
// 1 while the shader backend draws.
int brixShaderRendererActive();
// "fixed" or "shader": the backend drawing now.
const char* brixRendererName();
// Why the shader backend is not drawing ("" when it is, or was not asked for).
const char* brixRendererFallbackReason();

// Switches the backend in the running context, keeping everything made so far: for tests
// that draw one picture both ways. Geometry made under the fixed backend is drawn by it
// alone, so content meant for both is made with the shader backend active. 0 when the
// shader backend was asked for and is not available.
int brixSwitchRenderer(int shader);

// GL_CLAMP's border drawn by the shader backend's programs over textures the GL clamps to
// the edge: always on WebGL, which has no GL_CLAMP. Natively off (the GL's own GL_CLAMP)
// unless BRIX_EMULATE_CLAMP=1 is in the environment when the first context's backend is
// chosen, or this asks for it; the fixed backend always has the real one. For tests that
// check the programs' border against the GL's.
void brixEmulateClampBorder(int on);
int brixClampBorderEmulated();
