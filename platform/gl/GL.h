#pragma once
// The OpenGL calls the drawer makes, each through one thin function here.
// A recorder installed by a test sees every call with its arguments before
// it reaches the library, so primitives, vertex counts and state changes
// can be checked beside the pixels. Without a recorder a call costs one
// pointer test.

#include <GL/glew.h>

#include <cstdint>

namespace platform::gl {

class Recorder {
public:
    virtual ~Recorder() = default;
    // name is the library's name of the call ("glBegin"); args its scalar
    // arguments in order (pointers left out).
    virtual void OnCall(const char* name, const double* args, int32_t count) = 0;
};

// The recorder that sees the calls from now on; null stops recording.
void SetRecorder(Recorder* recorder);
// Null on a thread whose calls are not recorded.
Recorder* GetRecorder();
// Whether the calling thread's calls reach the recorder (they do unless
// turned off).
void SetThreadRecorded(bool on);

GLenum GetError();
void GetIntegerv(GLenum name, GLint* value);
void Enable(GLenum cap);
void Disable(GLenum cap);
void Hint(GLenum target, GLenum mode);
void BlendFunc(GLenum source, GLenum destination);
void Scissor(GLint x, GLint y, GLsizei width, GLsizei height);
void Viewport(GLint x, GLint y, GLsizei width, GLsizei height);
void ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void Clear(GLbitfield mask);
void MatrixMode(GLenum mode);
void LoadIdentity();
void Ortho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar);
void Translatef(GLfloat x, GLfloat y, GLfloat z);
void TexEnvi(GLenum target, GLenum name, GLint value);
void EnableClientState(GLenum array);
void DisableClientState(GLenum array);
void Color4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a);
void Begin(GLenum mode);
void End();
void TexCoord2f(GLfloat s, GLfloat t);
void Vertex2f(GLfloat x, GLfloat y);
void Vertex2i(GLint x, GLint y);
void LineWidth(GLfloat width);
void VertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void ColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void DrawArrays(GLenum mode, GLint first, GLsizei count);
void Flush();

void GenTextures(GLsizei count, GLuint* names);
void DeleteTextures(GLsizei count, const GLuint* names);
GLboolean IsTexture(GLuint name);
void BindTexture(GLenum target, GLuint name);
void TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                GLenum format, GLenum type, const void* pixels);
void TexParameteri(GLenum target, GLenum name, GLint value);
void GetTexLevelParameteriv(GLenum target, GLint level, GLenum name, GLint* value);
void GetTexParameteriv(GLenum target, GLenum name, GLint* value);
void PixelStorei(GLenum name, GLint value);
void ReadBuffer(GLenum mode);
void ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels);

// Framebuffer objects: entry points the extension loader found.
void GenFramebuffers(GLsizei count, GLuint* names);
void DeleteFramebuffers(GLsizei count, const GLuint* names);
void BindFramebuffer(GLenum target, GLuint name);
void FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                          GLint level);
void DrawBuffers(GLsizei count, const GLenum* buffers);
GLenum CheckFramebufferStatus(GLenum target);

// The utility library's text for an error code.
const char* ErrorString(GLenum error);

} // namespace platform::gl
