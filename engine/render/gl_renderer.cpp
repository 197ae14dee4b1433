/*
 * Collects a frame's drawing commands from a scene visit, then draws them in z order, merging
 * neighbours into batches. GLRenderer's add functions feed GLRendererBackend, which keeps 2D
 * geometry in shared arrays and small StoredCommand records that refer to ranges of them. render()
 * collects, hashes the result, and either keeps the picture already on the target or clears it and
 * runs one pass for the default view and one per camera. The calls go beginFrame(), render(),
 * endFrame(), with frameState telling endFrame() whether a scene was shown. renderNode() borrows
 * the same lists for another framebuffer and puts them back.
 */
#include "engine/render/gl_renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/io/file_utils.h"
#include "engine/render/camera.h"
#include "engine/render/frame_hasher.h"
#include "engine/render/gl_context_state.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_program_state.h"
#include "engine/render/png_codec.h"
#include "engine/render/shader_cache.h"
#include "engine/render/texture2d.h"

namespace engine {

namespace {
// 16-bit indices: a batch never spans more vertices than they can address.
constexpr size_t MAX_BATCH_VERTICES = 65535;

enum class Kind { Triangles, Mesh, Custom };

// One entry of the draw list that each pass sorts. Triangles use the vertex and index ranges, Mesh
// and Custom only payload. texture and programState are plain pointers with no reference held, so
// both objects must stay alive until the frame has executed.
struct StoredCommand {
  Kind kind = Kind::Triangles;
  float globalZ = 0;
  unsigned short cameraMask = 1;
  Texture2D* texture = nullptr;
  GLProgramState* programState = nullptr;
  BlendFunc blend;
  size_t firstVertex = 0, vertexCount = 0;
  size_t firstIndex = 0, indexCount = 0;
  size_t payload = 0;  // index into meshes or customs
};

// CPU time of the calling thread, so time spent blocked in a wait is not counted. 2 s and
// 500000000 ns give 2000 + 500 = 2500 ms.
double threadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// Puts the origin at the bottom left with y upwards: at width 800, x = 0, 400 and 800 land on clip
// x -1, 0 and 1. Geometry with z outside -1024..1024 is clipped.
Mat4 defaultProjection(float width, float height) {
  return glm::ortho(0.0f, width, 0.0f, height, -1024.0f, 1024.0f);
}
}  // namespace

// Everything that touches GL or the frame's command lists.
class GLRendererBackend {
 public:
  ~GLRendererBackend();
  void ensureObjects();
  void clearCommands();
  void addTriangles(const V3F_C4B_T2F* vertices, size_t vertexCount, const uint16_t* indices,
                    size_t indexCount, const Mat4& transform, const CommandOrder& order,
                    Texture2D* texture, GLProgramState* state, const BlendFunc& blend);
  // Everything the frame's passes would send to the GL (the geometry is already in world space).
  void addToHash(FrameHasher& hasher) const;
  // Draws the commands whose mask matches, in global z order, with this view-projection.
  void executePass(unsigned short mask, const Mat4& viewProjection, const Mat4& projection,
                   const Mat4& view, unsigned& drawCalls, unsigned& drawnVertices);

  std::vector<StoredCommand> commands;
  std::vector<V3F_C4B_T2F> vertices;
  std::vector<uint16_t> indices;
  std::vector<MeshCommand> meshes;
  std::vector<CustomCommand> customs;
  std::vector<Camera*> cameras;

 private:
  // One step of a pass: a batch of 2D geometry (a range of the pass's arrays) or a barrier.
  struct Segment {
    // Supplies texture, state and blend for the whole batch. It points into commands, so that list
    // must not grow while segments are in use.
    const StoredCommand* head = nullptr;
    size_t firstVertex = 0;  // its indices count from here
    size_t vertexCount = 0;
    size_t firstIndex = 0, indexCount = 0;
  };
  void buildSegments(const std::vector<const StoredCommand*>& order);
  void drawBatch(const Segment& segment, const Mat4& viewProjection);
  void drawMesh(const MeshCommand& mesh, const Mat4& projection, const Mat4& view);
  bool useProgram(GLProgramState* state, GLProgram* program, const Mat4& mvp);
  void setBlend(const BlendFunc& blend);
  void bindBatchBuffers();
  void forgetState();

  unsigned generation = 0;
  GLuint vbo = 0, ibo = 0, meshVbo = 0, meshIbo = 0, whiteTexture = 0;
  std::vector<V3F_C4B_T2F> passVertices;
  std::vector<uint16_t> passIndices;
  std::vector<Segment> segments;
  // GL state as last set, so a run of batches only sends what changes.
  bool stateKnown = false;
  GLProgramState* currentState = nullptr;
  GLProgram* currentProgram = nullptr;
  GLuint currentTexture = 0;
  BlendFunc currentBlend;
};

GLRendererBackend::~GLRendererBackend() {
  // The five names are made together, so vbo alone tells whether they exist. A backend that never
  // drew, like the one renderNode() uses to hold lists, has vbo 0 and deletes nothing.
  if (generation == GLContextState::generation() && GLContextState::hasCurrentContext() && vbo) {
    const GLuint buffers[4] = {vbo, ibo, meshVbo, meshIbo};
    glDeleteBuffers(4, buffers);
    glDeleteTextures(1, &whiteTexture);
  }
}

void GLRendererBackend::ensureObjects() {
  // Names from an older context went with it, so they are overwritten without being deleted;
  // deleting them could hit new objects with the same numbers.
  if (vbo && generation == GLContextState::generation()) return;
  generation = GLContextState::generation();
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ibo);
  glGenBuffers(1, &meshVbo);
  glGenBuffers(1, &meshIbo);
  glGenTextures(1, &whiteTexture);
  glBindTexture(GL_TEXTURE_2D, whiteTexture);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  forgetState();
}

void GLRendererBackend::clearCommands() {
  commands.clear();
  vertices.clear();
  indices.clear();
  meshes.clear();
  customs.clear();
  cameras.clear();
}

namespace {
void hashTexture(FrameHasher& hasher, const Texture2D* texture) {
  hasher.add(texture);
  hasher.add(texture ? texture->getContentVersion() : 0);
}
void hashState(FrameHasher& hasher, const GLProgramState* state) {
  hasher.add(state);
  if (state) state->addToHash(hasher);
}
}  // namespace

void GLRendererBackend::addToHash(FrameHasher& hasher) const {
  hasher.add(commands.size());
  for (const StoredCommand& c : commands) {
    hasher.add(c.kind);
    hasher.add(c.globalZ);
    hasher.add(c.cameraMask);
    hashTexture(hasher, c.texture);
    hashState(hasher, c.programState);
    hasher.add(c.blend.src);
    hasher.add(c.blend.dst);
    hasher.add(c.firstVertex);
    hasher.add(c.vertexCount);
    hasher.add(c.firstIndex);
    hasher.add(c.indexCount);
    hasher.add(c.payload);
  }
  hasher.addBytes(vertices.data(), vertices.size() * sizeof(V3F_C4B_T2F));
  hasher.addBytes(indices.data(), indices.size() * sizeof(uint16_t));
  for (const MeshCommand& m : meshes) {
    // A mesh's arrays are read when the frame executes: their contents are the frame's.
    hasher.addBytes(m.vertices, m.vertexCount * m.strideFloats * sizeof(float));
    hasher.addBytes(m.indices, m.indexCount * sizeof(uint16_t));
    hasher.add(m.strideFloats);
    for (const MeshAttribute& a : m.attributes) {
      hasher.add(a.location);
      hasher.add(a.components);
      hasher.add(a.offset);
    }
    hashState(hasher, m.programState);
    hashTexture(hasher, m.texture);
    hasher.add(m.blend.src);
    hasher.add(m.blend.dst);
    hasher.add(m.depthTest);
    hasher.add(m.depthWrite);
    hasher.add(m.cullBackFaces);
    hasher.add(m.transform);
  }
  // A camera goes in by its mask and matrices, not its address, so moving one changes the hash and
  // an equal replacement does not. Their order matters, as it is the order of the passes.
  for (const Camera* camera : cameras) {
    hasher.add(camera->getCameraFlagBits());
    hasher.add(camera->getViewProjectionMatrix());
    hasher.add(camera->getProjectionMatrix());
    hasher.add(camera->getViewMatrix());
  }
}

// Drops what drawBatch and setBlend believe about the GL. currentBlend can stay, because setBlend
// ignores it while stateKnown is false.
void GLRendererBackend::forgetState() {
  stateKnown = false;
  currentState = nullptr;
  currentProgram = nullptr;
  currentTexture = 0;
}

// Copies a command's geometry into the frame's arrays, already moved into world space, so commands
// with different transforms can share a draw call. The caller's arrays are not needed after the
// return. Empty commands, and ones with more than 65535 vertices, are dropped without a message.
void GLRendererBackend::addTriangles(const V3F_C4B_T2F* source, size_t vertexCount,
                                     const uint16_t* sourceIndices, size_t indexCount,
                                     const Mat4& m, const CommandOrder& order, Texture2D* texture,
                                     GLProgramState* state, const BlendFunc& blend) {
  if (!source || vertexCount == 0 || indexCount == 0 || vertexCount > MAX_BATCH_VERTICES) return;
  StoredCommand command;
  command.kind = Kind::Triangles;
  command.globalZ = order.globalZ;
  command.cameraMask = order.cameraMask;
  command.texture = texture;
  command.programState = state;
  command.blend = blend;
  command.firstVertex = vertices.size();
  command.vertexCount = vertexCount;
  command.firstIndex = indices.size();
  command.indexCount = indexCount;
  vertices.resize(vertices.size() + vertexCount);
  V3F_C4B_T2F* out = vertices.data() + command.firstVertex;
  for (size_t i = 0; i < vertexCount; ++i) {
    const Vec3& p = source[i].position;
    // glm stores columns, so m[3] is the translation: moved by (10, 20, 0), the point (1, 2, 0)
    // becomes (11, 22, 0). The w row is left out, so the transform has to be affine.
    out[i].position = Vec3(m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
                           m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
                           m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]);
    out[i].color = source[i].color;
    out[i].texCoords = source[i].texCoords;
  }
  for (size_t i = 0; i < indexCount; ++i) {
    // An index past the vertices would read another command's data; drop the command instead.
    if (sourceIndices[i] >= vertexCount) {
      // Both arrays go back to their length before this command, which removes its vertices and
      // the indices pushed so far. The command itself is added last, so nothing refers to the
      // removed part.
      vertices.resize(command.firstVertex);
      indices.resize(command.firstIndex);
      return;
    }
    indices.push_back(sourceIndices[i]);
  }
  commands.push_back(command);
}

void GLRendererBackend::setBlend(const BlendFunc& blend) {
  if (stateKnown && blend == currentBlend) return;
  currentBlend = blend;
  if (blend == BlendFunc::DISABLE) {
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    // Alpha always accumulates as coverage, so a transparent render target ends up holding
    // premultiplied pixels whichever colour blending drew into it.
    glBlendFuncSeparate(blend.src, blend.dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
}

// Makes the program current and sets the uniforms the renderer owns. They follow state->apply(),
// so values a state stored under u_MVPMatrix or u_texture are overridden. After false the caller
// must not draw: another program may still be current.
bool GLRendererBackend::useProgram(GLProgramState* state, GLProgram* program, const Mat4& mvp) {
  if (state) {
    if (!state->apply()) return false;
    program = state->getGLProgram();
  } else if (!program || !program->use()) {
    return false;
  }
  const GLint mvpLocation = program->getUniformLocation("u_MVPMatrix");
  if (mvpLocation >= 0) glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, glm::value_ptr(mvp));
  const GLint textureLocation = program->getUniformLocation("u_texture");
  if (textureLocation >= 0) glUniform1i(textureLocation, 0);
  return true;
}

// Attribute pointers remember the buffer bound when they are set, so vbo is bound first. drawBatch
// then only refills vbo and ibo, and the pointers stay valid. Colour bytes are normalized: 255
// reaches the shader as 1.0.
void GLRendererBackend::bindBatchBuffers() {
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
  glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
  glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
  constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, position)));
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, color)));
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
}

// Walks the sorted commands and merges neighbours that agree on texture, program state and blend
// into one segment. Only neighbours merge: textures A, B, A give three segments, since joining the
// first and last would change what is drawn over what.
void GLRendererBackend::buildSegments(const std::vector<const StoredCommand*>& order) {
  passVertices.clear();
  passIndices.clear();
  segments.clear();
  Segment* open = nullptr;
  for (const StoredCommand* command : order) {
    if (command->kind != Kind::Triangles) {
      segments.push_back({command, 0, 0, 0, 0});
      // Geometry after a barrier must not join the batch before it, or it would be drawn too
      // early.
      open = nullptr;
      continue;
    }
    const bool joins = open && open->head->texture == command->texture &&
                       open->head->programState == command->programState &&
                       open->head->blend == command->blend &&
                       open->vertexCount + command->vertexCount <= MAX_BATCH_VERTICES;
    if (!joins) {
      segments.push_back({command, passVertices.size(), 0, passIndices.size(), 0});
      // push_back may have moved the segments, so the pointer is taken afresh.
      open = &segments.back();
    }
    // Indices are shifted by the vertices already in the batch: after one quad of 4, the next
    // quad's 0..3 become 4..7. The size limits in joins and addTriangles keep the sum at 65534 or
    // less, so the cast loses nothing.
    const auto base = static_cast<uint16_t>(open->vertexCount);
    passVertices.insert(passVertices.end(), vertices.begin() + long(command->firstVertex),
                        vertices.begin() + long(command->firstVertex + command->vertexCount));
    for (size_t i = 0; i < command->indexCount; ++i)
      passIndices.push_back(static_cast<uint16_t>(base + indices[command->firstIndex + i]));
    open->vertexCount += command->vertexCount;
    open->indexCount += command->indexCount;
  }
}

void GLRendererBackend::drawBatch(const Segment& segment, const Mat4& viewProjection) {
  const StoredCommand& head = *segment.head;
  GLProgram* program =
      head.programState
          ? head.programState->getGLProgram()
          : ShaderCache::getInstance().getGLProgram(GLProgram::SHADER_POSITION_TEXTURE_COLOR);
  // A program state's uniforms may have changed since it was last applied: always apply those.
  if (!stateKnown || head.programState || currentState || program != currentProgram) {
    if (!useProgram(head.programState, program, viewProjection)) return;
    currentState = head.programState;
    currentProgram = program;
  }
  // A command without a texture samples white, which leaves the vertex colour as it is in a
  // program that multiplies the two.
  const GLuint texture = head.texture ? head.texture->getName() : whiteTexture;
  if (!stateKnown || texture != currentTexture) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    currentTexture = texture;
  }
  setBlend(head.blend);
  // Only now do program, texture and blend match the cache; the comparisons above need the old
  // value.
  stateKnown = true;
  // Each batch gets buffers of its own size: llvmpipe fetches vertices by buffer size, so a
  // small batch drawn from one big buffer would cost as much as the whole pass.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(segment.vertexCount * sizeof(V3F_C4B_T2F)),
               passVertices.data() + segment.firstVertex, GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(segment.indexCount * sizeof(uint16_t)),
               passIndices.data() + segment.firstIndex, GL_STREAM_DRAW);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(segment.indexCount), GL_UNSIGNED_SHORT,
                 nullptr);
}

// Draws one mesh from buffers of its own. Its vertices stay in model space, unlike batch vertices,
// so the model matrix goes to the shader. Needs a non-null programState, which executePass checks.
// It changes bindings and attributes that batches rely on, so the caller has to forget the state
// and rebind afterwards.
void GLRendererBackend::drawMesh(const MeshCommand& mesh, const Mat4& projection,
                                 const Mat4& view) {
  const Mat4 modelView = view * mesh.transform;
  if (!useProgram(mesh.programState, nullptr, projection * modelView)) return;
  GLProgram* program = mesh.programState->getGLProgram();
  const GLint mv = program->getUniformLocation("u_MVMatrix");
  if (mv >= 0) glUniformMatrix4fv(mv, 1, GL_FALSE, glm::value_ptr(modelView));
  const GLint p = program->getUniformLocation("u_PMatrix");
  if (p >= 0) glUniformMatrix4fv(p, 1, GL_FALSE, glm::value_ptr(projection));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, mesh.texture ? mesh.texture->getName() : whiteTexture);
  setBlend(mesh.blend);
  if (mesh.depthTest) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(mesh.depthWrite ? GL_TRUE : GL_FALSE);
  if (mesh.cullBackFaces) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // A mirrored model turns its triangles' winding over on screen, and so does a projection
    // that turns x or y over (a target drawn upside down).
    const bool mirrored = glm::determinant(glm::mat3(modelView)) < 0;
    const bool projectionTurns = projection[0][0] * projection[1][1] < 0;
    // One reversal makes clockwise triangles the front; two cancel out. A model with x scaled by
    // -1 under a plain projection gives true != false, so GL_CW; the same model drawn upside down
    // gives true != true, so GL_CCW.
    glFrontFace(mirrored != projectionTurns ? GL_CW : GL_CCW);
  }
  glBindBuffer(GL_ARRAY_BUFFER, meshVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertexCount * mesh.strideFloats * sizeof(float)),
               mesh.vertices, GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indexCount * sizeof(uint16_t)),
               mesh.indices, GL_STREAM_DRAW);
  // These three still point into the batch buffer. Only those the mesh lists among its attributes
  // are turned on again, with pointers into meshVbo.
  glDisableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
  glDisableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
  glDisableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
  // A mesh without colours draws white, not with a stale colour from the last batch.
  glVertexAttrib4f(GLProgram::VERTEX_ATTRIB_COLOR, 1, 1, 1, 1);
  const GLsizei stride = static_cast<GLsizei>(mesh.strideFloats * sizeof(float));
  for (const MeshAttribute& attribute : mesh.attributes) {
    glEnableVertexAttribArray(attribute.location);
    glVertexAttribPointer(attribute.location, attribute.components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(attribute.offset * sizeof(float)));
  }
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indexCount), GL_UNSIGNED_SHORT, nullptr);
  // bindBatchBuffers does not touch locations from 3 up, so one left on would feed the next batch
  // from this mesh's buffer.
  for (const MeshAttribute& attribute : mesh.attributes)
    glDisableVertexAttribArray(attribute.location);
  // drawBatch does not set culling, winding or depth, so they return to what 2D drawing expects.
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
}

void GLRendererBackend::executePass(unsigned short mask, const Mat4& viewProjection,
                                    const Mat4& projection, const Mat4& view, unsigned& drawCalls,
                                    unsigned& drawnVertices) {
  std::vector<const StoredCommand*> order;
  order.reserve(commands.size());
  // A command is drawn in every pass whose mask shares a bit with its own: cameraMask 3 matches
  // passes 1 and 2, and 0 matches none.
  for (const StoredCommand& command : commands)
    if (command.cameraMask & mask) order.push_back(&command);
  // The sort is stable, so commands with equal z keep the order they were added in: z values 0,
  // -1, 0 draw as second, first, third.
  std::stable_sort(order.begin(), order.end(), [](const StoredCommand* a, const StoredCommand* b) {
    return a->globalZ < b->globalZ;
  });
  // glClear obeys the depth mask, so writing is turned on for the clear. Each pass starts with
  // fresh depth, so one camera's meshes do not hide another's; 2D batches then run with depth off.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  if (order.empty()) return;
  buildSegments(order);
  // The view-projection is new for this pass, but drawBatch skips the upload when the program
  // looks unchanged. Forgetting the state makes the first batch send it.
  forgetState();
  bindBatchBuffers();
  for (const Segment& segment : segments) {
    if (segment.head->kind == Kind::Triangles) {
      drawBatch(segment, viewProjection);
      ++drawCalls;
      drawnVertices += static_cast<unsigned>(segment.vertexCount);
      continue;
    }
    if (segment.head->kind == Kind::Mesh) {
      const MeshCommand& mesh = meshes[segment.head->payload];
      if (!mesh.programState || !mesh.vertices || !mesh.indices || mesh.indexCount == 0) continue;
      drawMesh(mesh, projection, view);
      ++drawCalls;
      drawnVertices += static_cast<unsigned>(mesh.vertexCount);
    } else if (customs[segment.head->payload].callback) {
      customs[segment.head->payload].callback(viewProjection);
    }
    // Whatever the barrier changed, the next batch sets again.
    forgetState();
    bindBatchBuffers();
  }
}

// ---- GLRenderer ----

GLRenderer::GLRenderer() : backend(std::make_unique<GLRendererBackend>()) {}

GLRenderer::~GLRenderer() = default;

void GLRenderer::setFramebufferSize(int width, int height) {
  fbWidth = width;
  fbHeight = height;
}

void GLRenderer::beginFrame() {
  drawCalls = 0;
  drawnVertices = 0;
  renderCpuMilliseconds = 0;
  frameState = FrameState::Empty;
}

// Comes before executePass(), which needs the buffers and the white texture that ensureObjects()
// makes.
void GLRenderer::clearTarget() {
  backend->ensureObjects();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, fbWidth, fbHeight);
  glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Hashes what decides the picture apart from custom callbacks: target, sizes, clear colour and
// commands. The context generation is in it because a new context's target holds none of the old
// picture.
uint64_t GLRenderer::frameFingerprint(const Size& win) const {
  FrameHasher hasher;
  hasher.add(framebuffer);
  hasher.add(fbWidth);
  hasher.add(fbHeight);
  hasher.add(clearColor);
  hasher.add(win.width);
  hasher.add(win.height);
  hasher.add(GLContextState::generation());
  backend->addToHash(hasher);
  return hasher.digest();
}

void GLRenderer::render(Scene& scene) {
  const double cpuStart = threadCpuMilliseconds();
  backend->clearCommands();
  scene.visit(*this, Mat4(1.0f), false);
  if (GLContextState::hasCurrentContext()) {
    const Size win = Director::getInstance()->getWinSize();
    // Custom commands draw what no hash can see: a frame with one is always drawn.
    const uint64_t fingerprint = backend->customs.empty() ? frameFingerprint(win) : 0;
    // Keeping the picture needs the last drawn frame to be hashable as well: after a frame with
    // custom commands hasLastFingerprint is false, so the next one is drawn whatever its hash.
    const bool same = skipUnchanged && !redrawRequested && backend->customs.empty() &&
                      hasLastFingerprint && fingerprint == lastFingerprint;
    redrawRequested = false;
    lastFingerprint = fingerprint;
    hasLastFingerprint = backend->customs.empty();
    if (same) {
      // The target still holds this very picture: keep it.
      frameState = FrameState::Kept;
      backend->clearCommands();
      renderCpuMilliseconds += threadCpuMilliseconds() - cpuStart;
      return;
    }
    clearTarget();
    frameState = FrameState::Drawn;
    const Mat4 projection = defaultProjection(win.width, win.height);
    backend->executePass(static_cast<unsigned short>(CameraFlag::DEFAULT), projection, projection,
                         Mat4(1.0f), drawCalls, drawnVertices);
    for (Camera* camera : backend->cameras)
      backend->executePass(camera->getCameraFlagBits(), camera->getViewProjectionMatrix(),
                           camera->getProjectionMatrix(), camera->getViewMatrix(), drawCalls,
                           drawnVertices);
  }
  backend->clearCommands();
  renderCpuMilliseconds += threadCpuMilliseconds() - cpuStart;
}

void GLRenderer::endFrame() {
  if (!GLContextState::hasCurrentContext()) return;
  if (frameState == FrameState::Empty) {
    // No scene drew this frame: what shows is the clear colour.
    clearTarget();
    frameState = FrameState::Drawn;
    // The last scene's picture was cleared away, so an equal fingerprint next frame must not keep
    // it.
    hasLastFingerprint = false;
  }
  glFlush();
}

// Unlike endFrame()'s glFlush, this blocks until the GL has carried out the commands sent.
void GLRenderer::finish() {
  if (GLContextState::hasCurrentContext()) glFinish();
}

void GLRenderer::addTriangles(const TrianglesCommand& c) {
  backend->addTriangles(c.vertices, c.vertexCount, c.indices, c.indexCount, c.transform, c,
                        c.texture, c.programState, c.blend);
}

// Reads each quad as four consecutive V3F_C4B_T2F, so the quad type must have just that layout.
// 65535 / 4 gives 16383 quads, or 65532 vertices, a chunk: 20000 quads go in as 16383 and 3617.
void GLRenderer::addQuads(const QuadCommand& c) {
  if (!c.quads || c.quadCount == 0) return;
  // Quads stay whole within a batch, so a long run of them is split at a quad boundary.
  constexpr size_t perChunk = MAX_BATCH_VERTICES / 4;
  std::vector<uint16_t> quadIndices;
  for (size_t first = 0; first < c.quadCount; first += perChunk) {
    const size_t count = std::min(perChunk, c.quadCount - first);
    quadIndices.resize(count * 6);
    for (size_t q = 0; q < count; ++q) {
      const auto b = static_cast<uint16_t>(q * 4);
      const uint16_t six[6] = {
          b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)};
      std::memcpy(quadIndices.data() + q * 6, six, sizeof six);
    }
    backend->addTriangles(reinterpret_cast<const V3F_C4B_T2F*>(c.quads + first), count * 4,
                          quadIndices.data(), quadIndices.size(), c.transform, c, c.texture,
                          c.programState, c.blend);
  }
}

// Copies the command, but not the vertex and index arrays it points to; the caller keeps those
// alive and unchanged until the passes have run.
void GLRenderer::addMesh(const MeshCommand& c) {
  StoredCommand command;
  command.kind = Kind::Mesh;
  command.globalZ = c.globalZ;
  command.cameraMask = c.cameraMask;
  command.payload = backend->meshes.size();
  backend->meshes.push_back(c);
  backend->commands.push_back(command);
}

void GLRenderer::addCustom(const CustomCommand& c) {
  StoredCommand command;
  command.kind = Kind::Custom;
  command.globalZ = c.globalZ;
  command.cameraMask = c.cameraMask;
  command.payload = backend->customs.size();
  backend->customs.push_back(c);
  backend->commands.push_back(command);
}

// A null is ignored. The pointer is used until the frame's passes are done; a camera added during
// renderNode() is dropped unused.
void GLRenderer::addCamera(Camera* camera) {
  if (camera) backend->cameras.push_back(camera);
}

void GLRenderer::drawSolidRect(const Mat4& transform, const Rect& rect, const Color4B& color,
                               float globalZ, unsigned short cameraMask) {
  const float x0 = rect.getMinX(), x1 = rect.getMaxX(), y0 = rect.getMinY(), y1 = rect.getMaxY();
  // Corners run minimum x and y first, then along x, then the same at maximum y, as the index
  // pattern expects. Texture coordinates do not matter with the plain white texture. These arrays
  // may go at the return, since addTriangles copies them.
  const V3F_C4B_T2F corners[4] = {{{x0, y0, 0}, color, {0, 0}},
                                  {{x1, y0, 0}, color, {0, 0}},
                                  {{x0, y1, 0}, color, {0, 0}},
                                  {{x1, y1, 0}, color, {0, 0}}};
  static const uint16_t sixIndices[6] = {0, 1, 2, 2, 1, 3};
  CommandOrder order;
  order.globalZ = globalZ;
  order.cameraMask = cameraMask;
  // A fill at full opacity replaces what lies below: no blending needed.
  backend->addTriangles(corners, 4, sixIndices, 6, transform, order, nullptr, nullptr,
                        color.a == 255 ? BlendFunc::DISABLE : BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

void GLRenderer::renderNode(Node& node, unsigned fbo, int width, int height,
                            const Color4F& clearTo) {
  if (!GLContextState::hasCurrentContext()) return;
  // A render texture may be drawn while a frame is being collected: keep that frame's commands.
  GLRendererBackend saved;
  std::swap(saved.commands, backend->commands);
  std::swap(saved.vertices, backend->vertices);
  std::swap(saved.indices, backend->indices);
  std::swap(saved.meshes, backend->meshes);
  std::swap(saved.customs, backend->customs);
  std::swap(saved.cameras, backend->cameras);

  backend->ensureObjects();
  node.visit(*this, Mat4(1.0f), false);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, width, height);
  glClearColor(clearTo.r, clearTo.g, clearTo.b, clearTo.a);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const Mat4 projection = defaultProjection(static_cast<float>(width), static_cast<float>(height));
  // 0xFFFF matches any non-zero camera mask, so the node's commands appear whichever camera they
  // were meant for.
  backend->executePass(0xFFFF, projection, projection, Mat4(1.0f), drawCalls, drawnVertices);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, fbWidth, fbHeight);

  // The node's commands move into saved and are freed with it on return; the interrupted frame
  // continues with its own.
  std::swap(saved.commands, backend->commands);
  std::swap(saved.vertices, backend->vertices);
  std::swap(saved.indices, backend->indices);
  std::swap(saved.meshes, backend->meshes);
  std::swap(saved.customs, backend->customs);
  std::swap(saved.cameras, backend->cameras);
}

bool GLRenderer::readFramebufferRows(std::vector<uint8_t>& rows) {
  if (!GLContextState::hasCurrentContext() || fbWidth <= 0 || fbHeight <= 0) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  rows.resize(size_t(fbWidth) * size_t(fbHeight) * 4);
  // Rows must be packed back to back for the flip below: with alignment 8, a width of 3 would pad
  // its 12 bytes to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, fbWidth, fbHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL reads bottom row first; images keep the top row first. Turned over in place: a second
  // whole picture would be 4 MB more at every shot.
  const size_t rowBytes = size_t(fbWidth) * 4;
  std::vector<uint8_t> row(rowBytes);
  // Stops when the two meet: with 5 rows, 0 and 4 swap, then 1 and 3, and row 2 stays.
  for (int top = 0, bottom = fbHeight - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = rows.data() + size_t(top) * rowBytes;
    uint8_t* b = rows.data() + size_t(bottom) * rowBytes;
    std::memcpy(row.data(), a, rowBytes);
    std::memcpy(a, b, rowBytes);
    std::memcpy(b, row.data(), rowBytes);
  }
  for (size_t i = 3; i < rows.size(); i += 4)
    rows[i] = 255;
  return true;
}

Image* GLRenderer::captureFramebuffer() {
  std::vector<uint8_t> rows;
  if (!readFramebufferRows(rows)) return nullptr;
  Image* image = Image::create();
  image->initWithRawData(std::move(rows), fbWidth, fbHeight, PixelFormat::RGBA8888, false);
  return image;
}

bool GLRenderer::saveScreenshot(const std::string& fullPath) {
  std::vector<uint8_t> rows;
  if (!readFramebufferRows(rows)) {
    Log::diagnosticf("screenshot", "%s: no GL context to read from", fullPath.c_str());
    return false;
  }
  // The file has no alpha (every pixel is opaque): the rows close up to RGB where they lie, so a
  // shot holds one picture and its PNG, not an image and two converted copies of it.
  const size_t count = size_t(fbWidth) * size_t(fbHeight);
  // Ascending order is needed: pixel 1 is read from bytes 4..6 and written to 3..5, so a write
  // never reaches a pixel not yet read. The buffer keeps its length, and the encoder is given
  // three channels, the first three quarters of it.
  for (size_t i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c)
      rows[i * 3 + c] = rows[i * 4 + c];
  std::vector<uint8_t> encoded;
  std::string error;
  if (!png::encode(rows.data(), fbWidth, fbHeight, 3, encoded, &error)) {
    Log::diagnosticf("image", "%s: PNG: %s", fullPath.c_str(), error.c_str());
    return false;
  }
  // Frees the picture before the file is written; clear() would keep its memory.
  std::vector<uint8_t>().swap(rows);
  return FileUtils::getInstance().writeDataToFile(encoded, fullPath);
}

}  // namespace engine
