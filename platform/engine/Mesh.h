#pragma once

// Mesh: a shape asset with its sub-meshes, as renderers draw it. Stands in
// for the engine's mesh asset.

#include <string>
#include <utility>

namespace platform::engine {

// A mesh asset: a name, its vertex count and its sub-meshes (one material
// slot each). The stand-in keeps no geometry. Meshes are shared assets
// (std::shared_ptr), like materials.
class Mesh {
public:
  explicit Mesh(std::string name, int subMeshCount = 1, int vertexCount = 0)
      : m_name(std::move(name)), m_subMeshCount(subMeshCount < 1 ? 1 : subMeshCount),
        m_vertexCount(vertexCount < 0 ? 0 : vertexCount) {}

  const std::string& Name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  // At least 1.
  int SubMeshCount() const { return m_subMeshCount; }
  // Not below 0.
  int VertexCount() const { return m_vertexCount; }

private:
  std::string m_name;
  int m_subMeshCount;
  int m_vertexCount;
};

}  // namespace platform::engine
