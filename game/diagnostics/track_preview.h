#pragma once
// A level designer's view: builds both lanes of a level as the game would (the level from
// `--level`, the pieces drawn with the run's seed), lists the chosen pieces in the log, and
// flies the main camera along the whole track (from above, or as the race camera sees it), or
// holds a side view of it.
#include "engine/core/component.h"

namespace game {

class LevelCreate;

class TrackPreview : public engine::Component {
  public:
    int32_t level = 1;          // used when the command line gives none
    float flySeconds = 12;      // the camera's trip from the start to the end
    bool sideView = false;      // hold one view of the whole track instead of flying
    bool raceView = false;      // fly where the race camera rides behind the human runner
    bool showAsks = true;       // a sign over each piece drawing the legs it asks for
    float cameraHeight = 14;    // above the track
    float cameraDistance = 30;  // in front of the human lane (towards negative z)

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    void BuildLanes(LevelCreate& builder, int32_t levelNum);
    // Over each piece of the human lane, the stroke that crosses it fastest, drawn as legs are,
    // and its name and reason in the log.
    void ShowAsks(engine::SceneObject& lane);
    // The flight runs on past the finish over the rush boards, to the end of the last piece.
    float startX_ = 0, endX_ = 0, runOutX_ = 0, trackY_ = 0, groundY_ = 0;
    double elapsed_ = 0;
    bool built_ = false;
};

}  // namespace game
