/*
 * Forwards OpenGL calls to the library, first handing the name and scalar arguments to a recorder
 * when one is installed. A wrapper calls Note and then the library function of the same name, so a
 * recorder runs before the library has acted and sees no results. The recorder pointer is shared
 * by the whole process, while the switch that silences recording belongs to each thread.
 * ErrorString stands apart: it only looks up a text and is not recorded.
 */
#include "platform/gl/GL.h"

#include <GL/glu.h>

namespace platform::gl {

namespace {

Recorder* recorder = nullptr;
// Phrased as a negative so that a new thread, whose copy starts as false, is recorded without any
// setup.
thread_local bool threadUnrecorded = false;

// Turns the arguments into doubles, which hold 32-bit integers and floats exactly, so one OnCall
// signature serves all the wrappers. Note("glVertex2i", 3, 4) builds {3, 4, 0} and reports a count
// of 2.
template <class... A> inline void Note(const char* name, A... args) {
    if (threadUnrecorded || !recorder) return;
    // The extra 0.0 keeps the array from having length zero when a call such as glEnd has no
    // arguments; the count passed on leaves it out. The array lives on the stack, so a recorder
    // must copy what it wants to keep.
    const double values[sizeof...(A) + 1] = {(double)args..., 0.0};
    recorder->OnCall(name, values, (int32_t)sizeof...(A));
}

} // namespace

void SetRecorder(Recorder* r) {
    recorder = r;
}

// Applies the same two tests as Note, so code that reports calls of its own needs only a null
// check to respect the thread's switch.
Recorder* GetRecorder() {
    return threadUnrecorded ? nullptr : recorder;
}

void SetThreadRecorded(bool on) {
    threadUnrecorded = !on;
}

// glGetError clears the flag it returns, so asking twice does not give the same answer twice.
GLenum GetError() {
    Note("glGetError");
    return glGetError();
}

// Only the name is noted, because value is not filled until the library call below.
void GetIntegerv(GLenum name, GLint* value) {
    Note("glGetIntegerv", name);
    glGetIntegerv(name, value);
}

void Enable(GLenum cap) {
    Note("glEnable", cap);
    glEnable(cap);
}

void Disable(GLenum cap) {
    Note("glDisable", cap);
    glDisable(cap);
}

void Hint(GLenum target, GLenum mode) {
    Note("glHint", target, mode);
    glHint(target, mode);
}

void BlendFunc(GLenum source, GLenum destination) {
    Note("glBlendFunc", source, destination);
    glBlendFunc(source, destination);
}

void Scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    Note("glScissor", x, y, width, height);
    glScissor(x, y, width, height);
}

void Viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    Note("glViewport", x, y, width, height);
    glViewport(x, y, width, height);
}

void ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    Note("glClearColor", r, g, b, a);
    glClearColor(r, g, b, a);
}

void Clear(GLbitfield mask) {
    Note("glClear", mask);
    glClear(mask);
}

void MatrixMode(GLenum mode) {
    Note("glMatrixMode", mode);
    glMatrixMode(mode);
}

void LoadIdentity() {
    Note("glLoadIdentity");
    glLoadIdentity();
}

void Ortho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar) {
    Note("glOrtho", left, right, bottom, top, zNear, zFar);
    glOrtho(left, right, bottom, top, zNear, zFar);
}

void Translatef(GLfloat x, GLfloat y, GLfloat z) {
    Note("glTranslatef", x, y, z);
    glTranslatef(x, y, z);
}

void TexEnvi(GLenum target, GLenum name, GLint value) {
    Note("glTexEnvi", target, name, value);
    glTexEnvi(target, name, value);
}

void EnableClientState(GLenum array) {
    Note("glEnableClientState", array);
    glEnableClientState(array);
}

void DisableClientState(GLenum array) {
    Note("glDisableClientState", array);
    glDisableClientState(array);
}

// The recorder sees the bytes as given, so full opacity is noted as 255 and not as 1.0.
void Color4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
    Note("glColor4ub", r, g, b, a);
    glColor4ub(r, g, b, a);
}

void Begin(GLenum mode) {
    Note("glBegin", mode);
    glBegin(mode);
}

void End() {
    Note("glEnd");
    glEnd();
}

void TexCoord2f(GLfloat s, GLfloat t) {
    Note("glTexCoord2f", s, t);
    glTexCoord2f(s, t);
}

void Vertex2f(GLfloat x, GLfloat y) {
    Note("glVertex2f", x, y);
    glVertex2f(x, y);
}

void Vertex2i(GLint x, GLint y) {
    Note("glVertex2i", x, y);
    glVertex2i(x, y);
}

void LineWidth(GLfloat width) {
    Note("glLineWidth", width);
    glLineWidth(width);
}

// The library keeps this pointer and reads through it in DrawArrays, so the caller's array must
// stay alive and in place until the drawing call has returned. The same holds for ColorPointer.
void VertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    Note("glVertexPointer", size, type, stride);
    glVertexPointer(size, type, stride, pointer);
}

void ColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    Note("glColorPointer", size, type, stride);
    glColorPointer(size, type, stride, pointer);
}

void DrawArrays(GLenum mode, GLint first, GLsizei count) {
    Note("glDrawArrays", mode, first, count);
    glDrawArrays(mode, first, count);
}

void Flush() {
    Note("glFlush");
    glFlush();
}

// The count alone is noted: the names do not exist until the library has written them, and names
// must have room for count of them.
void GenTextures(GLsizei count, GLuint* names) {
    Note("glGenTextures", count);
    glGenTextures(count, names);
}

void DeleteTextures(GLsizei count, const GLuint* names) {
    Note("glDeleteTextures", count);
    glDeleteTextures(count, names);
}

// A name fresh from GenTextures is not yet a texture; it becomes one when BindTexture first binds
// it.
GLboolean IsTexture(GLuint name) {
    Note("glIsTexture", name);
    return glIsTexture(name);
}

void BindTexture(GLenum target, GLuint name) {
    Note("glBindTexture", target, name);
    glBindTexture(target, name);
}

// Null pixels give the texture storage with undefined content. Otherwise rows are read with the
// unpack alignment last set through PixelStorei.
void TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                GLenum format, GLenum type, const void* pixels) {
    Note("glTexImage2D", target, level, internalFormat, width, height, border, format, type);
    glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}

void TexParameteri(GLenum target, GLenum name, GLint value) {
    Note("glTexParameteri", target, name, value);
    glTexParameteri(target, name, value);
}

void GetTexLevelParameteriv(GLenum target, GLint level, GLenum name, GLint* value) {
    Note("glGetTexLevelParameteriv", target, level, name);
    glGetTexLevelParameteriv(target, level, name, value);
}

void GetTexParameteriv(GLenum target, GLenum name, GLint* value) {
    Note("glGetTexParameteriv", target, name);
    glGetTexParameteriv(target, name, value);
}

void PixelStorei(GLenum name, GLint value) {
    Note("glPixelStorei", name, value);
    glPixelStorei(name, value);
}

void ReadBuffer(GLenum mode) {
    Note("glReadBuffer", mode);
    glReadBuffer(mode);
}

// The caller's buffer must allow for the pack alignment set through PixelStorei: with an alignment
// of 4, a row of three RGB byte pixels takes 12 bytes, not 9.
void ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) {
    Note("glReadPixels", x, y, width, height, format, type);
    glReadPixels(x, y, width, height, format, type, pixels);
}

// This and the other framebuffer wrappers, like DrawBuffers, call through pointers that the
// extension loader fills, so they may be used only after InitExtensions has succeeded and
// HasFramebufferObjects has said yes.
void GenFramebuffers(GLsizei count, GLuint* names) {
    Note("glGenFramebuffers", count);
    glGenFramebuffers(count, names);
}

void DeleteFramebuffers(GLsizei count, const GLuint* names) {
    Note("glDeleteFramebuffers", count);
    glDeleteFramebuffers(count, names);
}

void BindFramebuffer(GLenum target, GLuint name) {
    Note("glBindFramebuffer", target, name);
    glBindFramebuffer(target, name);
}

void FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                          GLint level) {
    Note("glFramebufferTexture2D", target, attachment, textureTarget, texture, level);
    glFramebufferTexture2D(target, attachment, textureTarget, texture, level);
}

void DrawBuffers(GLsizei count, const GLenum* buffers) {
    // Notes the count and the first buffer only, with 0 standing in for an empty list so that
    // buffers[0] is not read. A recorder therefore cannot tell two lists apart that differ after
    // their first entry.
    Note("glDrawBuffers", count, count > 0 ? buffers[0] : 0);
    glDrawBuffers(count, buffers);
}

GLenum CheckFramebufferStatus(GLenum target) {
    Note("glCheckFramebufferStatus", target);
    return glCheckFramebufferStatus(target);
}

const char* ErrorString(GLenum error) {
    // gluErrorString gives null for a code it does not know; the fallback text means callers can
    // print the result without a test.
    const GLubyte* text = gluErrorString(error);
    return text ? reinterpret_cast<const char*>(text) : "unknown error";
}

} // namespace platform::gl
