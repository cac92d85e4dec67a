#pragma once
// ChildProcess: another program run with its arguments as they are given,
// never through a command interpreter, so no argument is read as anything
// but itself; its standard input, output and error are pipes.
//
// Every wait takes a time in milliseconds and returns when it is over: a
// cooperative thread that drives a child waits a little and yields between
// waits, so the window answers. A child still running when its object goes
// is killed.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QProcess;

class ChildProcess {
public:
    ChildProcess();
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The program's full path when one of that name is on the PATH; empty
    // when there is none.
    static std::string FindProgram(const std::string& name);

    // Starts the program; false (with ErrorText) when it could not start.
    bool Start(const std::string& program, const std::vector<std::string>& arguments);
    bool IsRunning() const;
    // Hands data to the child's input, waiting up to waitMs for the pipe to
    // take what is buffered; false when the child no longer reads.
    bool Write(std::string_view data, int waitMs);
    // True while input handed over is still waiting for the pipe.
    bool InputPending() const;
    void CloseInput();
    // What the child has written to its output since the last call,
    // waiting up to waitMs for something when nothing has come yet.
    std::string ReadOutput(int waitMs);
    // What it has written to its error output so far (kept, all of it).
    std::string ErrorOutput();
    // Waits up to waitMs for the child to end; true when it has ended.
    bool WaitForEnd(int waitMs);
    // The exit code of a child that ended normally; -1 when it crashed, was
    // killed or never ran.
    int ExitCode() const;
    std::string ErrorText() const;
    void Kill();

private:
    std::unique_ptr<QProcess> mProcess;
    std::string mErrors;
};
