// OpenGL ES 2 / WebGL 1 scene renderer: every shape is a quad whose fragment shader evaluates the
// shape's signed distance in pixels, so edges get one pixel of coverage ramp at any size.
// The quads themselves are built by shape_batch.cpp; this file holds GL state, the shaders, the
// program cache and the draw calls. Over 400 lines: the two shaders' source (about 100 lines)
// stays beside the attribute layout and the program cache keyed by it.
#include "platform/backend/renderer_gles2.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/backend/font_atlas.h"
#include "platform/backend/letterbox.h"
#include "platform/backend/shape_batch.h"
#include "platform/engine.h"
#include "platform/file_read.h"

namespace plat {

namespace {

// The cache's temporary file made new, never through what is already there: a FIFO would block
// the first frame and a link would have the cache written into its target. One left by a process
// of the same number that died is ours to replace, once.
int createExclusive(const std::string& path) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(path.c_str(), kFlags, 0600);
  // O_EXCL refuses whatever holds the name, even a link, and unlink removes the name itself, not a
  // link's target. If another file takes the name between the unlink and the second open, that
  // open fails too and the caller gets -1.
  if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0)
    fd = ::open(path.c_str(), kFlags, 0600);
  return fd;
}

// Indices are 16 bits wide and a quad has four vertices, so this may not exceed 16384 quads: the
// last vertex is then number 65535.
constexpr int kMaxQuads = ShapeBatch::kMaxQuads;
using Vertex = ShapeBatch::Vertex;

// Positions arrive in framebuffer pixels from the top left, while clip space runs from -1 to 1
// with y upwards, hence the flipped y. In an 800x600 viewport (0, 0) becomes (-1, 1) and (800,
// 600) becomes (1, -1).
constexpr const char* kVertexShader = R"(
attribute vec2 aPos;
attribute vec2 aLocal;
attribute vec4 aShape;
attribute float aKind;
attribute vec4 aFill;
attribute vec4 aLine;
uniform vec2 uViewport;
varying vec2 vLocal;
varying vec4 vShape;
varying float vKind;
varying vec4 vFill;
varying vec4 vLine;
void main() {
  gl_Position = vec4(aPos.x / uViewport.x * 2.0 - 1.0, 1.0 - aPos.y / uViewport.y * 2.0, 0.0, 1.0);
  vLocal = aLocal;
  vShape = aShape;
  vKind = aKind;
  vFill = aFill;
  vLine = aLine;
}
)";

// Kinds are compared at half steps, so a slightly inexact interpolated value still picks its
// branch. For shapes vShape holds the half size, the corner radius or ring thickness, and the
// outline width; for glyphs x, z and w turn the atlas value into a distance. d is negative inside:
// coverage is 1 at d = -0.5, 0.5 at 0 and 0 at 0.5. A ring with m = 20 and t = 4 has its middle
// line at 18, so length 20 gives d = 0. With an outline of 3, d = -1 shows the line and d = -4 the
// fill. Output colours are premultiplied.
constexpr const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D uAtlas;
varying vec2 vLocal;
varying vec4 vShape;
varying float vKind;
varying vec4 vFill;
varying vec4 vLine;

float box(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + vec2(r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

// Isosceles: base on x = -b.x, apex at (b.x, 0).
float triangle(vec2 p, vec2 b) {
  vec2 q = vec2(b.y, 2.0 * b.x);
  p = vec2(abs(p.y), b.x - p.x);
  vec2 a = p - q * clamp(dot(p, q) / dot(q, q), 0.0, 1.0);
  vec2 c = p - q * vec2(clamp(p.x / q.x, 0.0, 1.0), 1.0);
  float s = -sign(q.y);
  vec2 d = min(vec2(dot(a, a), s * (p.x * q.y - p.y * q.x)), vec2(dot(c, c), s * (p.y - q.y)));
  return -sqrt(d.x) * sign(d.y);
}

// Five points, one straight up; rf is the inner radius as a share of r.
float star(vec2 p, float r, float rf) {
  vec2 k1 = vec2(0.809016994375, -0.587785252292);
  vec2 k2 = vec2(-k1.x, k1.y);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
  float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}

void main() {
  vec4 fill = vec4(vFill.rgb * vFill.a, vFill.a);
  if (vKind > 4.5) {
    float v = texture2D(uAtlas, vLocal).a;
    float dt = (v - vShape.z) / vShape.w * vShape.x;
    gl_FragColor = fill * clamp(dt + 0.5, 0.0, 1.0);
    return;
  }
  vec2 p = vLocal;
  vec2 b = vShape.xy;
  float m = min(b.x, b.y);
  float d;
  if (vKind < 0.5) {
    d = box(p, b, min(vShape.z, m));
  } else if (vKind < 1.5) {
    d = length(p) - m;
  } else if (vKind < 2.5) {
    float t = min(vShape.z, m);
    d = abs(length(p) - (m - 0.5 * t)) - 0.5 * t;
  } else if (vKind < 3.5) {
    d = triangle(p, b);
  } else {
    d = star(p, m, 0.5);
  }
  float cover = clamp(0.5 - d, 0.0, 1.0);
  float inner = vShape.w > 0.0 ? clamp(0.5 - (d + vShape.w), 0.0, 1.0) : 1.0;
  vec4 line = vec4(vLine.rgb * vLine.a, vLine.a);
  gl_FragColor = mix(line, fill, inner) * cover;
}
)";

// Fixed slots, bound by linkProgram and used directly by draw, so a program from the cache needs
// no lookup. The slots are part of the linked binary but not of programKey(): reordering them
// calls for a new kProgramMagic, or an old cache file would be loaded with the old slots.
enum Attrib : GLuint { aPos = 0, aLocal, aShape, aKind, aFill, aLine };

// Returns 0 with the driver's log in error when compiling fails; the shader object is already
// deleted then. On success the caller owns it.
GLuint compile(GLenum type, const char* source, std::string& error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    std::array<char, 1024> log{};
    glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
    error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
            " shader does not compile: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Eight characters and a terminating zero; only the eight are written and compared. A change to
// the file's layout needs a different value, so that older files are refused.
constexpr char kProgramMagic[9] = "CBPROG01";
constexpr size_t kMaxProgramBytes = size_t(16) << 20;

std::string glText(GLenum what) {
  // glGetString gives null on an error, and a std::string may not be built from null.
  const GLubyte* s = glGetString(what);
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

bool hasExtension(const std::string& name) {
  // The spaces on both sides make the search match whole names only: a name that is merely the
  // start of a longer one is not found.
  const std::string all = " " + glText(GL_EXTENSIONS) + " ";
  return all.find(" " + name + " ") != std::string::npos;
}

// What a cached program must have been made by: this driver at this version, and these shaders.
std::string programKey() {
  // The full shader text is part of the key, so editing either shader is enough to make an old
  // cache file useless.
  return glText(GL_VENDOR) + "\n" + glText(GL_RENDERER) + "\n" + glText(GL_VERSION) + "\n" +
         kVertexShader + kFragmentShader;
}

// Low byte first on any machine: 0x01020304 is stored as 04 03 02 01.
void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
}
uint32_t getU32(const std::string& in, size_t at) {
  uint32_t v = 0;
  // Without the step through uint8_t a byte such as 0xFF could be a negative char and fill the
  // upper bits with ones. There is no range check: the caller makes sure four bytes follow.
  for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(in[at + size_t(i)])) << (8 * i);
  return v;
}

}  // namespace

struct Renderer::Impl {
  LogSink log;
  Renderer::ProgramCache cache;
  PFNGLGETPROGRAMBINARYOESPROC getBinary = nullptr;
  PFNGLPROGRAMBINARYOESPROC putBinary = nullptr;
  // Set by linkProgram and cleared by saveProgramCache: the program was compiled here and no
  // attempt to save it has been made yet.
  bool compiledThisRun = false;
  bool markerPending = false;  // the cache's load marker is there, ours to remove
  Fonts fonts;
  unsigned uploaded = 0;  // the fonts' version in the texture
  bool fontWarned = false;
  // Zero means no object; release() puts all four back to zero, and ready() asks only about the
  // program.
  GLuint program = 0, vbo = 0, ibo = 0, texture = 0;
  GLint uViewport = -1, uAtlas = -1;
  RenderStats stats;
  // Declared after fonts, which it is built from, because members are constructed in order of
  // declaration. The callback keeps this, so an Impl must stay at its address; the unique_ptr in
  // Renderer sees to that.
  ShapeBatch batch{fonts, [this](const std::vector<Vertex>& verts) { drawQuads(verts); }};

  void uploadFonts() {
    // Noted before the check for no fonts, so that draw() does not come back here each frame while
    // there is nothing to upload.
    uploaded = fonts.version();
    if (fonts.empty()) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    // The page has one byte per pixel and rows without padding. With the default alignment of 4, a
    // row 6 pixels wide would be read as 8 bytes and the glyphs would come out slanted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, fonts.pageWidth(), fonts.pageHeight(), 0, GL_ALPHA,
                 GL_UNSIGNED_BYTE, fonts.page().data());
  }

  // The linked program from the cache file, when this driver made it for these shaders.
  bool loadCachedProgram() {
    if (cache.path.empty() || !cache.getProc || !hasExtension("GL_OES_get_program_binary"))
      return false;
    // Looked up before the file is read, because saveProgramCache needs getBinary most when there
    // is no cache file yet. Where the extension is missing it stays null and nothing is saved.
    getBinary =
        reinterpret_cast<PFNGLGETPROGRAMBINARYOESPROC>(cache.getProc("glGetProgramBinaryOES"));
    putBinary = reinterpret_cast<PFNGLPROGRAMBINARYOESPROC>(cache.getProc("glProgramBinaryOES"));
    // A start that died between handing the cached program to the driver and showing its first
    // frame left its marker: the file may crash the driver, so it is dropped, never tried twice.
    // A marker of a start still running is one loading beside this one, not a crash.
    if (dropDeadMarkers()) {
      std::remove(cache.path.c_str());
      say("crossboard: the last start ended while loading the saved shader program " + cache.path +
          "; it is dropped and the shaders are compiled again");
      return false;
    }
    std::string blob, why;
    if (!getBinary || !putBinary || !readFile(cache.path, blob, why, kMaxProgramBytes))
      return false;
    const std::string key = programKey();
    // The header is 20 bytes: the magic (8), then the binary's format, the key's length and the
    // binary's length (4 each); key and binary follow. Checking for 20 bytes first keeps the
    // getU32 calls within the string.
    if (blob.size() < 20 || blob.compare(0, 8, kProgramMagic) != 0) return false;
    const uint32_t format = getU32(blob, 8), keyBytes = getU32(blob, 12), bytes = getU32(blob, 16);
    // The lengths come from the file, so they are added in 64 bits, where the sum cannot wrap
    // round. A key of 3000 bytes and a binary of 50000 need a file of exactly 53020.
    if (uint64_t(20) + keyBytes + bytes != blob.size() || blob.compare(20, keyBytes, key) != 0)
      return false;
    const GLuint p = glCreateProgram();
    // The marker has to be on disk before the driver sees the binary, or a crash in that call
    // would leave no trace. If it cannot be created, the program is loaded without one.
    if (std::FILE* f = std::fopen(markerPath(getpid()).c_str(), "wb")) {
      std::fclose(f);
      markerPending = true;
    }
    putBinary(p, format, blob.data() + 20 + keyBytes, GLint(bytes));
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    // A refused binary may leave GL errors behind. They are read off here, else finishInit would
    // take them for its own and fail a start that could have compiled.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!ok) {  // the driver refused it (another build, or damage): compile as usual
      glDeleteProgram(p);
      return false;
    }
    program = p;
    return true;
  }

  std::string markerPath(long pid) const { return cache.path + ".loading-" + std::to_string(pid); }
  // Removes the markers of starts that are gone; true when there was one.
  bool dropDeadMarkers() const {
    const size_t slash = cache.path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : cache.path.substr(0, slash);
    // Without a slash in the path, npos + 1 wraps to 0 and substr takes the whole path.
    // "cache/gl.bin" gives the folder "cache" and the prefix "gl.bin.loading-".
    const std::string prefix = cache.path.substr(slash + 1) + ".loading-";
    bool found = false;
    if (DIR* d = opendir(dir.c_str())) {
      while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const long pid = std::atol(name.c_str() + prefix.size());
        // Signal 0 delivers nothing and only asks whether the process exists; EPERM means it does,
        // under another user. A marker with our own number is a leftover, since this start has not
        // written its own yet. The test for pid > 0 comes first because kill takes 0 and negative
        // numbers for groups of processes; names without a valid number are removed as well.
        if (pid > 0 && pid != getpid() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM)) continue;
        std::remove((dir + "/" + name).c_str());
        found = true;
      }
      closedir(d);
    }
    return found;
  }
  // The program from the cache has been drawn with (or the run ends normally): it is safe.
  void clearMarker() {
    if (markerPending) std::remove(markerPath(getpid()).c_str());
    markerPending = false;
  }

  void say(const std::string& line) const {
    if (log)
      log(line);
    else
      std::fprintf(stderr, "%s\n", line.c_str());
  }

  void drawQuads(const std::vector<Vertex>& verts) {
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(),
                 GL_STREAM_DRAW);
    // Four vertices make a quad and six indices draw it, so 40 vertices become 60 indices. The
    // call relies on the buffers and attribute pointers set by draw(); refilling the bound vertex
    // buffer leaves those pointers valid, as they are offsets into it.
    glDrawElements(GL_TRIANGLES, GLsizei(verts.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    ++stats.drawCalls;
  }

  // Drawn over the bands beside the logical screen too.
  void wholeWindow(Colour colour, int fbWidth, int fbHeight) {
    // Quads collected so far must be drawn first, under the scissor and beneath this one. The
    // second flush comes before the scissor returns, because the batch only draws when flushed and
    // the bands would otherwise be cut off.
    batch.flush();
    glDisable(GL_SCISSOR_TEST);
    batch.wholeWindow(colour, fbWidth, fbHeight);
    batch.flush();
    glEnable(GL_SCISSOR_TEST);
  }
};

Renderer::Renderer(LogSink log) : impl_(std::make_unique<Impl>()) { impl_->log = std::move(log); }

// Deletes GL objects if there are any left, so the context must still be current, or release(true)
// must have been called before.
Renderer::~Renderer() { release(false); }

void Renderer::loadFont(const std::string& assetsDir, EmbeddedAtlas fallback) {
  std::string error;
  const std::string path = assetsDir + "/" + kBaseAtlas;
  if (loadFontFile(path, error)) return;
#ifdef __EMSCRIPTEN__
  // The page reads only the files it carries: access() would need emscripten's file system.
  const bool there = false;
#else
  // Only decides what is logged: a missing atlas gives way to the built-in font silently, while
  // one that is present but unusable is reported.
  const bool there = ::access(path.c_str(), F_OK) == 0;
#endif
  std::string fallbackError = "this build has no built-in font";
  FontAtlas built;
  if (fallback.data && built.loadBytes(fallback.data, fallback.size, "(built in)", fallbackError)) {
    impl_->fonts.clear();
    impl_->fonts.add(std::move(built));
    if (there) impl_->say("crossboard: " + error + "; using the built-in font");
    return;
  }
  if (!impl_->fontWarned) {
    impl_->fontWarned = true;
    impl_->say("crossboard: no font (" + error + "; " + fallbackError + "); drawing without text");
  }
}

bool Renderer::loadFontFile(const std::string& path, std::string& error) {
  // Loaded into a local first, so a failed load leaves the current fonts as they were.
  FontAtlas a;
  if (!a.loadFile(path, error)) return false;
  impl_->fonts.clear();
  impl_->fonts.add(std::move(a));
  return true;
}

bool Renderer::addFontFile(const std::string& path, std::string& error) {
  if (impl_->fonts.empty()) {
    error = "font atlas " + path + ": no built-in font to add it to";
    return false;
  }
  return impl_->fonts.addFile(path, error);
}

Fonts& Renderer::fonts() { return impl_->fonts; }

const std::string& Renderer::fontPath() const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string none;
  return impl_->fonts.empty() ? none : impl_->fonts.primary().path();
}

void Renderer::setProgramCache(ProgramCache cache) { impl_->cache = std::move(cache); }

bool Renderer::programFromCache() const { return impl_->program && !impl_->compiledThisRun; }

void Renderer::saveProgramCache() {
  Impl& m = *impl_;
  m.clearMarker();
  if (!m.compiledThisRun || !m.program || !m.getBinary) return;
  // Cleared before the attempt, so a save that fails is not tried again on the next call.
  m.compiledThisRun = false;
  GLint length = 0;
  glGetProgramiv(m.program, GL_PROGRAM_BINARY_LENGTH_OES, &length);
  if (length <= 0 || size_t(length) > kMaxProgramBytes) return;
  std::string binary(size_t(length), '\0');
  GLsizei got = 0;
  GLenum format = 0;
  // The driver reports how much it really wrote, which may be less than the length asked for; the
  // string is cut to that so the stored size is exact.
  m.getBinary(m.program, length, &got, &format, binary.data());
  if (got <= 0 || got > length) return;
  binary.resize(size_t(got));
  const std::string key = programKey();
  std::string file(kProgramMagic, 8);
  // The order must match the offsets loadCachedProgram reads: format at 8, key length at 12,
  // binary length at 16, key from 20.
  putU32(file, format);
  putU32(file, uint32_t(key.size()));
  putU32(file, uint32_t(binary.size()));
  file += key;
  file += binary;
  // Beside the target, then renamed: a reader never sees half a file.
  const std::string tmp = m.cache.path + "." + std::to_string(getpid()) + ".tmp";
  // The process number in the name keeps two running programs off each other's temporary file, and
  // staying in the same folder lets rename replace the cache in one step.
  const int fd = createExclusive(tmp);
  if (fd < 0) return;
  bool ok = true;
  // One write may take only part of the data, so done moves on by what was accepted. An
  // interrupted call is repeated; zero bytes or another error ends the loop as a failure.
  for (size_t done = 0; ok && done < file.size();) {
    const ssize_t n = ::write(fd, file.data() + done, file.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += size_t(n);
  }
  // A failed rename (a folder where the cache goes) leaves no temporary file either.
  if (::close(fd) != 0 || !ok || std::rename(tmp.c_str(), m.cache.path.c_str()) != 0)
    std::remove(tmp.c_str());
}

bool Renderer::init(std::string& error) {
  Impl& m = *impl_;
  // Drops the objects of an earlier init, which needs their context. After a lost context
  // release(true) comes first; it has zeroed the names, so nothing is deleted here.
  release(false);
  // Failing to load from the cache is no error, it just leads to compiling; only linkProgram's
  // failure ends the start.
  if (!m.loadCachedProgram() && !linkProgram(error)) return false;
  return finishInit(error);
}

bool Renderer::linkProgram(std::string& error) {
  Impl& m = *impl_;
  const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, error);
  if (!vs) return false;
  const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  m.program = glCreateProgram();
  glAttachShader(m.program, vs);
  glAttachShader(m.program, fs);
  // Bindings take effect at the next link, so all six must come before glLinkProgram.
  glBindAttribLocation(m.program, aPos, "aPos");
  glBindAttribLocation(m.program, aLocal, "aLocal");
  glBindAttribLocation(m.program, aShape, "aShape");
  glBindAttribLocation(m.program, aKind, "aKind");
  glBindAttribLocation(m.program, aFill, "aFill");
  glBindAttribLocation(m.program, aLine, "aLine");
  glLinkProgram(m.program);
  // Attached shaders are only marked here; GL frees them together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(m.program, GL_LINK_STATUS, &ok);
  if (!ok) {
    std::array<char, 1024> log{};
    glGetProgramInfoLog(m.program, GLsizei(log.size()), nullptr, log.data());
    error = std::string("shader program does not link: ") + log.data();
    release(false);
    return false;
  }
  m.compiledThisRun = true;
  return true;
}

bool Renderer::finishInit(std::string& error) {
  Impl& m = *impl_;
  m.uViewport = glGetUniformLocation(m.program, "uViewport");
  m.uAtlas = glGetUniformLocation(m.program, "uAtlas");

  std::vector<uint16_t> indices(size_t(kMaxQuads) * 6);
  // Every quad uses the same pattern, two triangles sharing the diagonal from corner 0 to corner
  // 2, so the buffer is filled once. Quad 1 starts at vertex 4 and gets 4, 5, 6 and 4, 6, 7.
  for (int q = 0; q < kMaxQuads; ++q) {
    const auto b = uint16_t(q * 4);
    const std::array<uint16_t, 6> tri{b, uint16_t(b + 1), uint16_t(b + 2),
                                      b, uint16_t(b + 2), uint16_t(b + 3)};
    std::copy(tri.begin(), tri.end(), indices.begin() + q * 6);
  }
  glGenBuffers(1, &m.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)),
               indices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m.vbo);

  glGenTextures(1, &m.texture);
  glBindTexture(GL_TEXTURE_2D, m.texture);
  // The default minifying filter expects mipmaps, and without them the texture would count as
  // incomplete and sample as black. ES 2 also requires clamping for pages whose sides are not
  // powers of two.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  m.uploadFonts();
  // One check stands for all the calls above, as GL keeps an error until it is read.
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    error = "GL error " + std::to_string(e) + " while creating the renderer's objects";
    release(false);
    return false;
  }
  return true;
}

void Renderer::release(bool contextLost) {
  Impl& m = *impl_;
  m.clearMarker();
  // Names from a lost context mean nothing any more, and in a new one they could belong to other
  // objects, so they are forgotten without a GL call.
  if (!contextLost) {
    if (m.program) glDeleteProgram(m.program);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    if (m.texture) glDeleteTextures(1, &m.texture);
  }
  m.program = m.vbo = m.ibo = m.texture = 0;
}

bool Renderer::ready() const { return impl_->program != 0; }

const RenderStats& Renderer::stats() const { return impl_->stats; }

void Renderer::draw(Engine& engine, int fbWidth, int fbHeight) {
  Impl& m = *impl_;
  // Reset before the early returns, so a frame that draws nothing does not report the previous
  // frame's numbers.
  m.stats = {};
  if (!m.program || fbWidth <= 0 || fbHeight <= 0) return;
  engine.refreshLayout();
  const Scene* scene = engine.scene();
  const Colour bg = scene ? scene->background : Colour{0, 0, 0, 255};
  glViewport(0, 0, fbWidth, fbHeight);
  // glClear obeys the scissor, so it must be off for the background to reach the bands.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(float(bg.r) / 255.f, float(bg.g) / 255.f, float(bg.b) / 255.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (!scene) return;

  const Letterbox box = Letterbox::fit(scene->screenSize, fbWidth, fbHeight);
  m.batch.begin(box);

  // Nothing spills into the bands around the logical screen.
  const auto sx0 = GLint(std::floor(box.offsetX)), sy0 = GLint(std::floor(box.offsetY));
  // Rounded outwards so that a partly covered pixel at the edge is kept. A 100x100 screen in a
  // 201x100 framebuffer starts at 50.5 and ends at 150.5: the scissor runs from 50 to 151, 101
  // pixels wide.
  const auto sx1 = GLint(std::ceil(box.offsetX + box.width));
  const auto sy1 = GLint(std::ceil(box.offsetY + box.height));
  glEnable(GL_SCISSOR_TEST);
  // GL counts scissor rows from the bottom, so the box's lower edge, sy1 from the top, becomes
  // fbHeight - sy1.
  glScissor(sx0, fbHeight - sy1, sx1 - sx0, sy1 - sy0);

  glUseProgram(m.program);
  glUniform2f(m.uViewport, float(fbWidth), float(fbHeight));
  glUniform1i(m.uAtlas, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m.texture);
  // Catches atlases added since the last upload; the texture is already bound to unit 0, the one
  // the shader samples.
  if (m.uploaded != m.fonts.version()) m.uploadFonts();
  glEnable(GL_BLEND);
  // The shader's colours are already multiplied by their alpha, so the source factor is one.
  // Multiplying by alpha again would darken soft edges.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  const auto stride = GLsizei(sizeof(Vertex));
  // With a vertex buffer bound, GL reads these pointers as byte offsets into it, so m.vbo must be
  // bound before the six calls below.
  const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
  glEnableVertexAttribArray(aPos);
  glEnableVertexAttribArray(aLocal);
  glEnableVertexAttribArray(aShape);
  glEnableVertexAttribArray(aKind);
  glEnableVertexAttribArray(aFill);
  glEnableVertexAttribArray(aLine);
  glVertexAttribPointer(aPos, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, x)));
  glVertexAttribPointer(aLocal, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, lx)));
  glVertexAttribPointer(aShape, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, hw)));
  glVertexAttribPointer(aKind, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, kind)));
  // Colours are stored as bytes and normalised, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(aFill, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Vertex, fill)));
  glVertexAttribPointer(aLine, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Vertex, line)));

  // There is no depth test, so the order of the objects decides what lies on top: later ones cover
  // earlier ones.
  for (const auto& o : scene->objects()) {
    if (!o.drawn()) continue;
    ++m.stats.objects;
    if (ShapeBatch::backdrop(engine, o, scene->screenSize))
      m.wholeWindow(o.visual.colour, fbWidth, fbHeight);
    else
      m.batch.object(engine, *scene, o);
  }
  // Draws what is still collected. It has to come before the scissor is switched off, or shapes
  // reaching past the edge would spill into the bands.
  m.batch.flush();
  m.stats.quads = m.batch.quads();
  m.stats.missingGlyphs = m.batch.missingGlyphs();
  glDisable(GL_SCISSOR_TEST);
}

void readFramebuffer(int width, int height, std::vector<uint8_t>& rgba) {
  rgba.assign(size_t(width) * size_t(height) * 4, 0);
  if (width <= 0 || height <= 0) return;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  const size_t row = size_t(width) * 4;
  std::vector<uint8_t> tmp(row);
  // GL returns the bottom row first, so rows are swapped in pairs from the outside in. With a
  // height of 5, rows 0 and 4 and rows 1 and 3 change places, and row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = rgba.data() + size_t(y) * row;
    uint8_t* b = rgba.data() + size_t(height - 1 - y) * row;
    std::copy(a, a + row, tmp.begin());
    std::copy(b, b + row, a);
    std::copy(tmp.begin(), tmp.end(), b);
  }
}

}  // namespace plat
