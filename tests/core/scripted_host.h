// A host for engine tests: records every log line, progress call and question, and answers the
// questions from queues. A test that leaves an answer unused fails (VerifyAllAnswersUsed, called
// by the destructor through a gtest failure).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/io/mounts.h"
#include "core/run/host.h"

namespace partivo::testing {

// Free space that no test file reaches.
constexpr int64_t kPlenty = int64_t(1) << 40;

class ScriptedHost : public Host {
  public:
    ~ScriptedHost() override { VerifyAllAnswersUsed(); }

    // Recorded.
    std::vector<std::string> log;
    std::vector<std::pair<int64_t, int64_t>> progress;  // (total, done) per UpdateProgress
    std::vector<InputError> inputErrors;
    std::vector<std::string> inputErrorMessages;
    std::vector<std::string> overwriteQuestions;
    std::vector<std::string> resumeQuestions;
    std::vector<std::string> repairQuestions;  // the damage each question listed
    std::vector<DiskChangeRequest> diskChanges;
    std::vector<std::string> saveDialogs;  // the initial names
    int folderDialogs = 0;
    std::vector<std::string> saveTargets;
    int beginCount = 0;
    int endCount = 0;
    int pumps = 0;
    bool inProgress = false;

    // Answers, taken front first. A question without a queued answer fails the test.
    std::deque<Answer> overwriteAnswers;
    std::deque<bool> resumeAnswers;
    std::deque<bool> repairAnswers;
    std::deque<DiskChangeResult> diskChangeAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::deque<std::optional<std::string>> folderAnswers;

    // The stop button: pressed during the pump after this many chunks (0: never).
    int abortAfterPumps = 0;
    // Free space per path prefix (longest match wins); unset paths ask the real volume.
    std::map<std::string, int64_t> freeSpace;
    // The largest file per path prefix (longest match wins), as on FAT; unset paths ask the mount
    // list.
    std::map<std::string, int64_t> largestFile;
    // Runs inside Pump, for tests that change files mid-run.
    std::function<void(int pump)> onPump;

    void BeginProgress() override {
        ++beginCount;
        inProgress = true;
        aborted_ = false;
    }
    void EndProgress() override {
        ++endCount;
        inProgress = false;
    }
    void AddLog(const std::string& line) override { log.push_back(line); }
    void UpdateProgress(int64_t total, int64_t done) override {
        progress.emplace_back(total, done);
    }
    void Pump() override {
        ++pumps;
        if (onPump) onPump(pumps);
        if (abortAfterPumps > 0 && pumps == abortAfterPumps) aborted_ = true;
    }
    bool AbortRequested() override { return aborted_; }

    void ShowInputError(InputError kind, const std::string& message) override {
        inputErrors.push_back(kind);
        inputErrorMessages.push_back(message);
    }
    Answer AskOverwrite(const std::string& path) override {
        overwriteQuestions.push_back(path);
        return Take(overwriteAnswers, "overwrite", Answer::Cancel);
    }
    bool AskResume(const std::string& path) override {
        resumeQuestions.push_back(path);
        return Take(resumeAnswers, "resume", false);
    }
    bool AskRepair(const std::string&, const std::string& damage) override {
        repairQuestions.push_back(damage);
        return Take(repairAnswers, "repair", false);
    }
    DiskChangeResult ShowDiskChange(const DiskChangeRequest& request) override {
        diskChanges.push_back(request);
        return Take(diskChangeAnswers, "disk change", DiskChangeResult{});
    }
    std::optional<std::string> AskSaveFile(const std::string& initialName) override {
        saveDialogs.push_back(initialName);
        return Take(saveAnswers, "save dialog", std::optional<std::string>());
    }
    std::optional<std::string> BrowseForFolder() override {
        ++folderDialogs;
        return Take(folderAnswers, "folder dialog", std::optional<std::string>());
    }
    void SetSaveTarget(const std::string& text) override { saveTargets.push_back(text); }

    int64_t DriveFreeSpace(const std::string& path) override {
        const int64_t* value = ByPrefix(freeSpace, path);
        return value != nullptr ? *value : Host::DriveFreeSpace(path);
    }
    int64_t LargestFileSize(const std::string& path) override {
        const int64_t* value = ByPrefix(largestFile, path);
        return value != nullptr ? *value : partivo::LargestFileSize(path);
    }

    // The value of the longest prefix of path in values; nullptr when none is one.
    static const int64_t* ByPrefix(const std::map<std::string, int64_t>& values,
                                   const std::string& path) {
        const std::pair<const std::string, int64_t>* best = nullptr;
        for (const auto& entry : values) {
            if (path.compare(0, entry.first.size(), entry.first) == 0 &&
                (best == nullptr || entry.first.size() > best->first.size()))
                best = &entry;
        }
        return best != nullptr ? &best->second : nullptr;
    }

    void VerifyAllAnswersUsed() const {
        EXPECT_TRUE(overwriteAnswers.empty())
            << overwriteAnswers.size() << " overwrite answers left unused";
        EXPECT_TRUE(resumeAnswers.empty()) << resumeAnswers.size() << " resume answers left unused";
        EXPECT_TRUE(repairAnswers.empty()) << repairAnswers.size() << " repair answers left unused";
        EXPECT_TRUE(diskChangeAnswers.empty())
            << diskChangeAnswers.size() << " disk-change answers left unused";
        EXPECT_TRUE(saveAnswers.empty())
            << saveAnswers.size() << " save-dialog answers left unused";
        EXPECT_TRUE(folderAnswers.empty()) << folderAnswers.size() << " folder answers left unused";
    }

  private:
    template <typename T>
    T Take(std::deque<T>& queue, const char* what, T fallback) {
        if (queue.empty()) {
            ADD_FAILURE() << "unexpected " << what << " question";
            return fallback;
        }
        T answer = queue.front();
        queue.pop_front();
        return answer;
    }
    bool aborted_ = false;
};

}  // namespace partivo::testing
