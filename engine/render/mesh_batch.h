#pragma once
// Draws the opaque parts of a model in as few calls as it can: the meshes of the MeshRenderers
// on its object and below that share a picture are put together once into one mesh, in the
// object's own space with each part's colour on its vertices, and that mesh follows the object
// wherever it goes. Putting them together again happens only when a part moves relative to the
// object, changes its look or its detail on screen, or comes or goes.
//
// A software renderer pays a fixed price for every draw call, and a phone GPU a smaller one: a
// model of forty small parts is forty calls without this, one with it. Blended parts, parts on
// another layer than the object's and parts under another batch below still draw on their own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/color.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshRenderer;
class Transform;
struct ViewContext;
struct ViewFrame;

class MeshBatch : public Component {
  public:
    // Adds the batch's draws to the view and marks the renderers they stand for, so that they
    // leave themselves out of it. Called before the view's renderers collect. Not const: it
    // puts the parts together again when they changed, and keeps the builds it made.
    void Collect(const ViewContext& context, ViewFrame& frame);
    // How many times the parts were put together so far.
    int Builds() const { return builds_; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    // What a part looked like when last put together: any difference means building again.
    struct Part {
        const MeshRenderer* renderer = nullptr;
        uint64_t identity = 0;  // of the renderer: another may come to the same address
        std::shared_ptr<const Mesh> mesh;
        Color color;
        bool lit = true;
        std::string texture;
        uint64_t placement = 0;
    };
    struct Group {
        std::string texture;
        std::shared_ptr<const Mesh> mesh;
    };
    // One putting together. Views that see the model at different sizes want its round parts in
    // different detail; each keeps its own rather than building again for each view every frame.
    struct Built {
        std::vector<Part> parts;
        std::vector<Group> groups;
        uint64_t lastUse = 0;
    };
    static constexpr size_t kKept = 3;
    void FindParts(const SceneObject& object, bool top);
    bool Matches(const Built& built) const;
    void Build(Built& into);

    std::vector<Built> built_;
    uint64_t uses_ = 0;
    // This gathering's parts, their meshes and placements; kept for their room.
    std::vector<MeshRenderer*> found_;
    std::vector<std::shared_ptr<const Mesh>> foundMeshes_;
    std::vector<uint64_t> foundPlacements_;
    int builds_ = 0;
};

}  // namespace engine
