/*
 * Turns a pair of GLSL sources into a linked GL program, and does so again when the GL context has
 * been replaced. The create functions store the sources; link() does the GL work, at creation if a
 * context is current and otherwise on first need. use() and both location lookups go through
 * link() first, so callers need no order of their own. The GL name, the failed flag and the
 * location cache hold for one context generation, which link() compares with GLContextState's.
 */
#include "engine/render/gl_program.h"

#include <GLES2/gl2.h>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/render/gl_context_state.h"

namespace engine {

namespace {
// Line breaks become spaces and trailing spaces go, so a GL log of several lines fits one
// diagnostic line.
std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}
}  // namespace

GLProgram* GLProgram::createWithFilenames(const std::string& vertexFile,
                                          const std::string& fragmentFile,
                                          const std::vector<std::string>& extraAttributes) {
  FileUtils& files = FileUtils::getInstance();
  const std::string vertex = files.getStringFromFile(vertexFile);
  const std::string fragment = files.getStringFromFile(fragmentFile);
  // An empty file counts as unreadable; when both are missing, the vertex file is the one named.
  if (vertex.empty() || fragment.empty()) {
    Log::diagnosticf("shader", "cannot read %s",
                     (vertex.empty() ? vertexFile : fragmentFile).c_str());
    return nullptr;
  }
  return createWithByteArrays(vertex, fragment, extraAttributes, vertexFile + "+" + fragmentFile);
}

GLProgram* GLProgram::createWithByteArrays(const std::string& vertexSource,
                                           const std::string& fragmentSource,
                                           const std::vector<std::string>& extraAttributes,
                                           const std::string& name) {
  auto* program = new GLProgram();
  program->vertexSource = vertexSource;
  program->fragmentSource = fragmentSource;
  // GLSL ES gives fragment shaders no default precision for float, so without this a source that
  // declares floats would not compile.
  if (fragmentSource.find("precision") == std::string::npos)
    program->fragmentSource = "precision mediump float;\n" + fragmentSource;
  program->extraAttributes = extraAttributes;
  program->name = name;
  // Having no context is not a failure: the link then waits for first use. With a context, a
  // program that does not link makes the create fail here.
  const bool ok = !GLContextState::hasCurrentContext() || program->link();
  return autoreleaseIf(program, ok);
}

GLProgram::~GLProgram() {
  // In a newer context the same number may name another object, so only a name from the current
  // generation is deleted.
  if (program && contextGeneration == GLContextState::generation() &&
      GLContextState::hasCurrentContext())
    glDeleteProgram(program);
}

unsigned GLProgram::compile(unsigned type, const std::string& source) {
  const GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    Log::diagnosticf("shader", "%s: %s shader does not compile: %s", name.c_str(),
                     type == GL_VERTEX_SHADER ? "vertex" : "fragment", oneLine(log).c_str());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

bool GLProgram::link() {
  if (program && contextGeneration == GLContextState::generation()) return true;
  // Returns before failed is set, so a call without a context does not spoil a later one.
  if (!GLContextState::hasCurrentContext()) return false;
  // A program that failed in this context fails again; a new context deserves a new try.
  if (failed && contextGeneration == GLContextState::generation()) return false;
  program = 0;
  // Set ahead of the work so that both early returns below leave it true; only a full link clears
  // it.
  failed = true;
  uniformLocations.clear();
  contextGeneration = GLContextState::generation();
  const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
  const GLuint fragment = vertex ? compile(GL_FRAGMENT_SHADER, fragmentSource) : 0;
  if (!vertex || !fragment) {
    if (vertex) glDeleteShader(vertex);
    return false;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vertex);
  glAttachShader(p, fragment);
  // Attribute bindings take effect at the next glLinkProgram, so they come before it. Extra
  // attribute 0 gets location 3, extra attribute 1 gets 4.
  glBindAttribLocation(p, VERTEX_ATTRIB_POSITION, "a_position");
  glBindAttribLocation(p, VERTEX_ATTRIB_COLOR, "a_color");
  glBindAttribLocation(p, VERTEX_ATTRIB_TEX_COORD, "a_texCoord");
  for (size_t i = 0; i < extraAttributes.size(); ++i)
    glBindAttribLocation(p, VERTEX_ATTRIB_FIRST_EXTRA + static_cast<GLuint>(i),
                         extraAttributes[i].c_str());
  glLinkProgram(p);
  // Detached, the compiled shaders are freed now rather than with the program: the linked
  // program needs none of them, and the driver keeps each one's whole compiled form.
  glDetachShader(p, vertex);
  glDetachShader(p, fragment);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::diagnosticf("shader", "%s: program does not link: %s", name.c_str(), oneLine(log).c_str());
    glDeleteProgram(p);
    return false;
  }
  program = p;
  failed = false;
  return true;
}

bool GLProgram::use() {
  if (!link()) return false;
  glUseProgram(program);
  return true;
}

int GLProgram::getUniformLocation(const std::string& uniformName) {
  if (!link()) return -1;
  auto found = uniformLocations.find(uniformName);
  if (found != uniformLocations.end()) return found->second;
  const int location = glGetUniformLocation(program, uniformName.c_str());
  // A -1 is cached too, so an absent uniform is asked for once per link.
  uniformLocations.emplace(uniformName, location);
  return location;
}

int GLProgram::getAttribLocation(const std::string& attributeName) {
  if (!link()) return -1;
  return glGetAttribLocation(program, attributeName.c_str());
}

}  // namespace engine
