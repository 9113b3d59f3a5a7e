#include "game/core/save_file.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/log.h"

namespace game {

using engine::FileRead;
using engine::Log;

std::optional<PlayerData> SaveFile::Load(engine::DataFolder& data) {
    mustNotOverwrite_ = false;
    // Two games on one folder would each save over the other's progress, and a read could
    // meet the other's write half done: the first owns it, the second plays without saving.
    std::string why;
    notOwner_ = !data.Lock(&why);
    if (notOwner_) {
        Log::Error("another game is running on the data folder " + data.Path().string() + " (" + why +
                   "); this one plays without saving its progress");
    } else if (const int stale = data.RemoveStaleTemporaries(fileName_); stale > 0) {
        Log::Info("removed " + std::to_string(stale) + " unfinished save(s) of " + fileName_);
    }
    const FileRead read = data.Read(fileName_);
    if (read.status == FileRead::Status::Missing) return std::nullopt;
    if (read.status == FileRead::Status::Unreadable) {
        KeepAside(data, "cannot be read (" + read.error + ")");
        return std::nullopt;
    }
    Log::Info(read.text);
    std::optional<PlayerData> record = PlayerData::FromJson(read.text);
    if (!record) KeepAside(data, "is not a valid progress record");
    return record;
}

void SaveFile::KeepAside(engine::DataFolder& data, const std::string& problem) {
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::string base = fileName_ + ".corrupt-" + std::to_string(stamp);
    // Two bad starts within one second must not share a name: each kept copy may be the only
    // trace of someone's progress.
    constexpr int kMaxTries = 1000;
    std::error_code error;
    for (int n = 1; n <= kMaxTries; ++n) {
        // The tries run base, base-2, base-3 and so on up to base-1000.
        const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        if (data.Rename(fileName_, aside, &error)) {
            Log::Error(fileName_ + " " + problem + "; kept as " + aside + " and starting new progress");
            return;
        }
        // Only a taken name is worth another number; any other error ends the loop and is reported
        // below.
        if (error != std::errc::file_exists) break;
    }
    mustNotOverwrite_ = true;
    Log::Error(fileName_ + " " + problem + " and could not be kept aside (" + error.message() +
               "); starting new progress, which will not be saved over it");
}

bool SaveFile::Save(engine::DataFolder& data, const PlayerData& record) const {
    if (notOwner_) {
        Log::Error("progress not saved: another game is running on the data folder " + data.Path().string());
        return false;
    }
    if (mustNotOverwrite_) {
        Log::Error("progress not saved: " + fileName_ + " could not be kept aside and is not overwritten");
        return false;
    }
    return data.WriteAllText(fileName_, record.ToJson());
}

}  // namespace game
