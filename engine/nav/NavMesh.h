#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Bounds.h"
#include "engine/core/MathUtil.h"
#include "engine/core/SceneSystem.h"

class dtNavMesh;

namespace Tarnwick {

// How a navigation mesh is built. Lengths in metres, the slope in degrees.
struct NavMeshBuildSettings {
    static void Describe(Fields<NavMeshBuildSettings>& f) {
        f.Field("agent_radius", &NavMeshBuildSettings::agent_radius)
            .Field("agent_height", &NavMeshBuildSettings::agent_height)
            .Field("agent_climb", &NavMeshBuildSettings::agent_climb)
            .Field("agent_slope", &NavMeshBuildSettings::agent_slope)
            .Field("cell_size", &NavMeshBuildSettings::cell_size)
            .Field("cell_height", &NavMeshBuildSettings::cell_height)
            .Field("tile_size", &NavMeshBuildSettings::tile_size)
            .Field("max_obstacles", &NavMeshBuildSettings::max_obstacles)
            .Field("query_extents", &NavMeshBuildSettings::query_extents);
    }
    float agent_radius = 0.5f;
    float agent_height = 2.f;
    float agent_climb = 0.4f;
    float agent_slope = 45.f;
    float cell_size = 0.4f;
    float cell_height = 0.2f;
    int tile_size = 64;  // cells per tile side
    int max_obstacles = 256;
    // Half size of the box in which a point off the mesh is snapped to the nearest polygon.
    Vec3 query_extents{2.f, 4.f, 2.f};
};

enum class NavPathStatus { Complete, Partial, Invalid };

// A path search result: `corners` is the straight path from the snapped start to the
// snapped end (or to the nearest reachable point when partial).
struct NavPath {
    bool found = false;  // the search ran and returned polygons (complete or partial)
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners;
};

// An upright box among the triangles of a build: the 12 triangles from first_triangle are its
// faces. The build fills it as one solid block instead of rasterising each face: a column a
// cell wide under its footprint, with the area of its top face.
struct NavBox {
    int first_triangle = 0;
    Vec3 center{0.f};
    Vec3 half_extents{0.f};
    float y_radians = 0.f;  // turn about the up axis
};

// Source geometry of a build: world-space triangles, each with an area (0 = solid but not
// walkable, 1..16 = walkable navigation area 0..15).
struct NavGeometry {
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    std::vector<uint8_t> areas;  // one per triangle
    std::vector<NavBox> boxes;   // optional; a box that does not match its triangles is left to them
};

// The navigation mesh of one scene, in tiles of tile-cache layers so that obstacles can be
// added and removed later, rebuilding only the tiles they touch. Area i of the mesh is
// selected by bit i of an area mask.
//
// After the build it follows the scene's static solid colliders: one that appears, moves,
// changes shape or disappears updates the mesh at the end of the frame, as a carved obstacle
// (upright boxes, spheres and capsules) or by rebuilding the tiles it touches (anything else,
// and every collider that was part of the build). Colliders under a NavMeshObstacle with
// carve off take no part.
class NavMesh : public SceneSystem {
public:
    using ObstacleId = uint32_t;

    explicit NavMesh(Scene& scene);
    ~NavMesh() override;

    // Builds from the scene's static solid colliders (walkable ones are the floor, the
    // others obstacles), or loads the tiles cached from an earlier build of the same geometry
    // and settings. False when there is nothing walkable or the build failed (logged, naming
    // the scene, when there was something walkable).
    bool Build(const NavMeshBuildSettings& settings);
    // Builds from the given geometry (no cache, no collider tracking).
    bool Build(const NavMeshBuildSettings& settings, const NavGeometry& geometry);
    // Remembers settings to build with at the next query or frame end.
    void RequestBuild(const NavMeshBuildSettings& settings);
    bool IsBuilt() const;
    const NavMeshBuildSettings& Settings() const { return settings_; }
    static NavGeometry CollectGeometry(Scene& scene, const NavMeshBuildSettings& settings);
    // Folder of the build cache (one file per scene); empty turns caching off. Defaults to
    // "navmesh" in the data folder.
    void SetCacheFolder(std::filesystem::path folder) { cache_folder_ = std::move(folder); }
    const std::filesystem::path& CacheFolder() const { return cache_folder_; }
    // True when the last Build(settings) loaded its tiles from the cache.
    bool LoadedFromCache() const;
    // The Detour mesh, for tools and benchmarks (nullptr before a build).
    const dtNavMesh* DetourMesh() const;

    // Synchronous search for a path between two points over the areas in area_mask.
    // Returns true when the search found polygons (check status for complete).
    bool CalculatePath(const Vec3& from, const Vec3& to, int area_mask, NavPath& out);
    // Changes whenever the mesh may answer a query differently (a build asked for or done, a
    // tile replaced): a caller may keep an answer while this stays the same.
    uint64_t Revision() const;
    // The nearest point on the mesh within the query box, in the areas of area_mask.
    bool SamplePosition(const Vec3& point, int area_mask, Vec3& out);

    // Obstacles carve the mesh; changes take effect at the end of the frame (or Update()).
    // The shapes given are the solid thing: the carve is widened by the agent radius, as the
    // build widens static colliders. 0 means the obstacle could not be added.
    ObstacleId AddBoxObstacle(const Bounds& box);
    // A box turned by y_radians about the up axis.
    ObstacleId AddBoxObstacle(const Vec3& center, const Vec3& half_extents, float y_radians);
    ObstacleId AddCylinderObstacle(const Vec3& base, float radius, float height);
    bool RemoveObstacle(ObstacleId id);
    // Applies collider and obstacle changes, rebuilding the tiles they touch.
    // True when everything is up to date.
    bool Update();

    void FrameEnd() override;

private:
    struct Impl;
    void EnsureBuilt();
    bool BuildFrom(const NavMeshBuildSettings& settings, const NavGeometry& geometry, bool from_scene);
    void ApplyColliderChanges();
    std::unique_ptr<Impl> impl_;
    NavMeshBuildSettings settings_;
    bool build_pending_ = false;
    std::filesystem::path cache_folder_;
};

// Scene content: the drawn meshes of its object (and, with include_children, of its
// descendants) take part in the navigation mesh: as walkable floor in nav_area, or as
// obstacles. For ground that has no collider of its own.
class NavMeshSource : public Component {
public:
    static void Describe(Fields<NavMeshSource>& f) {
        f.Field("walkable", &NavMeshSource::walkable)
            .Field("nav_area", &NavMeshSource::nav_area)
            .Field("include_children", &NavMeshSource::include_children);
    }
    bool walkable = true;
    int nav_area = 0;
    bool include_children = false;

    // Appends the meshes as world-space triangles.
    void AppendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const;
};

// Scene content: builds the scene's navigation mesh at scene start with these settings.
class NavMeshSettings : public Component {
public:
    static void Describe(Fields<NavMeshSettings>& f) { f.Field("build", &NavMeshSettings::build); }
    NavMeshBuildSettings build;

protected:
    void OnEnable() override;
    void Start() override;
};

}  // namespace Tarnwick
