#pragma once
// The progress file in the data folder: loading it, keeping aside a file that holds no usable
// record, and saving over it only where that cannot destroy progress that is still there.
#include <optional>
#include <string>

#include "engine/core/data_folder.h"
#include "game/core/player_data.h"

namespace game {

class SaveFile {
  public:
    explicit SaveFile(std::string fileName) : fileName_(std::move(fileName)) {}

    const std::string& FileName() const { return fileName_; }

    // Takes the data folder for this game first (a second game on it loads but never saves)
    // and removes what saves cut short by a kill left. The saved record; nullopt when there is
    // none to go on with: no file, or a file that
    // cannot be read or holds no valid record. Such a file is renamed to a kept-aside name
    // first (fileName.corrupt-<unix time>, with -2, -3... when that is taken); when even that
    // fails, it is left where it is and Save refuses to write over it.
    std::optional<PlayerData> Load(engine::DataFolder& data);
    // Writes the record in the file's place; false (and logged) when it was not saved.
    bool Save(engine::DataFolder& data, const PlayerData& record) const;

  private:
    void KeepAside(engine::DataFolder& data, const std::string& problem);

    std::string fileName_;
    // The file on disk may still hold progress we failed to read: never overwrite it.
    bool mustNotOverwrite_ = false;
    // Another running game owns the data folder: its saves win, this one never writes.
    bool notOwner_ = false;
};

}  // namespace game
