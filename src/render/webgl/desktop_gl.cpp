// The desktop GL calls that WebGL lacks, as calls that do nothing. Only the fixed-function
// backend (render/gl1) and its state reach them, and the browser's build never draws with
// it (WebGL has no fixed pipeline, so the renderer there is always the shader one); they
// are here so that the one engine links for every platform. The texture queries answer
// nothing, which their callers take as "not known".
#include "render/gl.h"

extern "C" {

void glAlphaFunc(GLenum, GLclampf) {}
void glCallList(GLuint) {}
void glColor4f(GLfloat, GLfloat, GLfloat, GLfloat) {}
void glColor4fv(const GLfloat*) {}
void glColorPointer(GLint, GLenum, GLsizei, const GLvoid*) {}
void glDisableClientState(GLenum) {}
void glEnableClientState(GLenum) {}
void glEndList() {}
void glFogf(GLenum, GLfloat) {}
void glFogfv(GLenum, const GLfloat*) {}
void glFogi(GLenum, GLint) {}
GLuint glGenLists(GLsizei) {
    return 0;
}
void glGetTexImage(GLenum, GLint, GLenum, GLenum, GLvoid*) {}
void glGetTexLevelParameteriv(GLenum, GLint, GLenum, GLint*) {}
void glLoadMatrixf(const GLfloat*) {}
void glMaterialf(GLenum, GLenum, GLfloat) {}
void glMaterialfv(GLenum, GLenum, const GLfloat*) {}
void glNewList(GLuint, GLenum) {}
void glNormalPointer(GLenum, GLsizei, const GLvoid*) {}
void glShadeModel(GLenum) {}
void glTexCoordPointer(GLint, GLenum, GLsizei, const GLvoid*) {}
void glTexEnvfv(GLenum, GLenum, const GLfloat*) {}
void glTexEnvi(GLenum, GLenum, GLint) {}
void glTexGenfv(GLenum, GLenum, const GLfloat*) {}
void glTexGeni(GLenum, GLenum, GLint) {}
GLint gluBuild2DMipmaps(GLenum, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*) {
    return 0;
}

} // extern "C"
