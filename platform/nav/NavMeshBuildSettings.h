#pragma once

// NavMeshBuildSettings: how a navigation mesh is built from its geometry.

namespace platform::nav {

// How a navigation mesh is built from its geometry. Lengths in metres.
struct NavMeshBuildSettings {
  float agentRadius = 0.3f;   // walkable floor keeps this far from walls
  float agentHeight = 1.8f;   // the clearance a floor needs
  float agentClimb = 0.3f;    // the step height an agent walks up
  float maxSlope = 45.0f;     // degrees; steeper triangles are not floor
  float cellSize = 0.1f;      // the voxel size across
  float cellHeight = 0.1f;    // the voxel size up
  // Cells along a tile's side. The mesh keeps one tile per tile and floor
  // level in its tile cache, so an obstacle rebuilds only the tiles it
  // touches. 0 picks the size.
  int tileSize = 0;
  int maxObstacles = 256;     // obstacles carving at the same time
  // How far off the mesh (across and up) a path's start and end may lie and
  // still be taken to the nearest point of the mesh.
  float queryRangeAcross = 2.0f;
  float queryRangeUp = 2.0f;
};

}  // namespace platform::nav
