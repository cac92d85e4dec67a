#pragma once
// The fixture of the update tests (and the help window's): a private
// per-user folder, scripted message boxes, a new App, and an HTTPS test
// server on 127.0.0.1 whose certificate only this test's clients trust.
#include "platform/HttpClient.h"
#include "platform/HttpTestServer.h"
#include "platform/TestSupport.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ShowURL.h"
#include "prefs/PreferencesModule.h"
#include "shell/App.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class HttpsTest : public testing::Test {
protected:
    std::shared_ptr<App> mApp;
    HttpTestServer mServer;
    std::vector<std::string> mURLs;

    void SetUp() override {
        FolderItem home = TestSupport::NewTempFolder("home");
        setenv("XDG_DATA_HOME", home.NativePath().c_str(), 1);
        MessageBox::BeginScript();
        SetShowURLHandlerForTesting([this](const std::string& url) { mURLs.push_back(url); });
        mApp = App::Create();
        PreferencesModule::InitializePrefs();
        HttpClient::SetExtraTrustedCertificatesForTesting(HttpTestServer::Certificate());
        ASSERT_TRUE(mServer.Start());
    }

    void TearDown() override {
        mServer.Stop();
        mApp->Quit();
        GuiTest::ProcessEvents();
        mApp.reset();
        HttpClient::SetExtraTrustedCertificatesForTesting("");
        MessageBox::EndScript();
        SetShowURLHandlerForTesting(nullptr);
        PreferencesModule::AppPrefs = nullptr;
    }

    std::string At(const std::string& path) const { return mServer.BaseAddress() + path; }

    // Runs the event loop until the condition holds or ten seconds pass.
    static bool RunUntil(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            GuiTest::ProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    static std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const auto& m : MessageBox::ShownMessages())
            out.push_back(m.message);
        return out;
    }
};
