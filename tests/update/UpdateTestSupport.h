#pragma once
// The fixture of the update tests (and the help window's): a private
// per-user folder, scripted message boxes, a new App, and an HTTPS test
// server on 127.0.0.1 whose certificate only this test's clients trust.
#include "platform/HttpClient.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ShowURL.h"
#include "prefs/PreferencesModule.h"
#include "shell/App.h"
#include "support/Desktop.h"
#include "support/ShownMessages.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/HttpTestServer.h"
#include "testkit/TestHooks.h"
#include "testkit/TestSupport.h"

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
        TestSupport::UseFreshUserFolder();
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
        MessageBox::EndScript();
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

    static std::vector<std::string> Messages() { return TestSupport::ShownMessageTexts(); }
};
