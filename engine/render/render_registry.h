#pragma once
// The live render components of a world, in the order they came alive, so that a frame
// visits only what draws instead of every component of the scene.
#include <vector>

namespace engine {

class Camera;
class Environment;
class Light;
class Renderer;
class ScreenText;
class World;

class RenderRegistry {
  public:
    static RenderRegistry& Of(const World& world);

    std::vector<Camera*> cameras;
    std::vector<Renderer*> renderers;
    std::vector<Light*> lights;
    std::vector<Environment*> environments;
    std::vector<ScreenText*> texts;

    template <class T>
    static void Add(std::vector<T*>& list, T* item) {
        for (T* existing : list)
            if (existing == item) return;
        list.push_back(item);
    }
    template <class T>
    static void Remove(std::vector<T*>& list, T* item) {
        std::erase(list, item);
    }
};

}  // namespace engine
