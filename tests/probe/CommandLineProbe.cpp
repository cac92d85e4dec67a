// A program that runs the platform's application object on its own command
// line and prints, one per line, the documents it was handed ("new" when
// none), then quits. The command-line test runs it, since the engine reads
// its options only when its application object is made, once per process.
#include "platform/gui/Application.h"

#include <cstdio>

namespace {

class ProbeApplication : public Application {
public:
    explicit ProbeApplication(int expected) : mExpected(expected) {}

    void Event_NewDocument() override {
        std::printf("new\n");
        Quit();
    }
    void Event_OpenDocument(const FolderItem& file) override {
        std::printf("document %s\n", file.NativePath().c_str());
        if (++mSeen == mExpected)
            Quit();
    }

private:
    int mExpected;
    int mSeen = 0;
};

} // namespace

int main(int argc, char** argv) {
    int documents = 0;
    for (int i = 1; i < argc; ++i)
        documents += argv[i][0] != '\0';
    ProbeApplication app(documents);
    app.Register();
    int code = app.Run(argc, argv);
    std::fflush(stdout);
    return code;
}
