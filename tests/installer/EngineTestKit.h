#pragma once
// An engine whose boxes and log are recorded, with scripted answers, and
// helpers that build its items.

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "installer/ZInstallEngine.h"

namespace enginetest {

class RecordingUi : public ZEngineUi {
public:
    void ShowErrorMessage(const ZString& text) override { Add("error:" + text.ToStdString()); }
    void ShowInformation(const ZString& text) override { Add("info:" + text.ToStdString()); }
    bool AskQuestion(const ZString& text) override {
        Add("question:" + text.ToStdString());
        std::lock_guard<std::mutex> guard(mutex);
        if (answers.empty()) return false;
        bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void EnableControls(bool enable) override { Add(enable ? "enable-controls" : "disable-controls"); }
    void SetProgressBarEnabled(bool enable) override { progressBar = enable ? 1 : 0; }
    void RestoreOfflineButtonCaption() override { Add("offline-caption"); }
    void RepaintWindow() override { Add("repaint"); }

    void Add(const std::string& entry) {
        std::lock_guard<std::mutex> guard(mutex);
        boxes.push_back(entry);
    }
    std::vector<std::string> Boxes() {
        std::lock_guard<std::mutex> guard(mutex);
        return boxes;
    }

    std::mutex mutex;
    std::vector<std::string> boxes;
    std::deque<bool> answers;
    std::atomic<int> progressBar{-1};
};

class TestEngine : public ZInstallEngine {
public:
    TestEngine() : ZInstallEngine(&ui) {}
    ~TestEngine() override { StopWorker(); }

    void Log(const ZString& line) override {
        std::lock_guard<std::mutex> guard(logMutex);
        logs.push_back(line.ToStdString());
    }
    std::vector<std::string> Logs() {
        std::lock_guard<std::mutex> guard(logMutex);
        return logs;
    }
    bool Logged(const std::string& line) {
        for (const std::string& l : Logs())
            if (l == line) return true;
        return false;
    }
    // The recorded hook calls as plain texts.
    std::vector<std::string> Calls() {
        std::vector<std::string> out;
        ZStringArray calls = RecordedCalls();
        for (int32_t i = 0; i < calls.Count(); i++)
            out.push_back(calls.At(i).ToStdString());
        return out;
    }

    ZEngineItem& AddPackage(const char* name, const char* flags = "") {
        auto item = std::make_unique<ZEngineItem>(ZString::FromNarrow(name), true);
        item->flags = ZString::FromNarrow(flags);
        ZEngineItem& ref = *item;
        packageItems.Add(std::move(item));
        return ref;
    }
    ZEngineItem& AddAddon(const char* name) {
        auto item = std::make_unique<ZEngineItem>(ZString::FromNarrow(name), false);
        ZEngineItem& ref = *item;
        addonItems.Add(std::move(item));
        return ref;
    }
    ZEnginePlugin& AddPlugin(const char* name) {
        auto item = std::make_unique<ZEnginePlugin>(ZString::FromNarrow(name));
        ZEnginePlugin& ref = *item;
        pluginItems.Add(std::move(item));
        return ref;
    }

    RecordingUi ui;
    std::mutex logMutex;
    std::vector<std::string> logs;
};

} // namespace enginetest
