/*
 * Wraps a QProcess in calls that block for a bounded time. A caller starts the program, alternates
 * Write and ReadOutput, closes the input, then waits for the end and reads the exit code.
 * ReadOutput and ErrorOutput both move error text into mErrors, so it accumulates whichever is
 * called.
 */
#include "platform/ChildProcess.h"

#include <QProcess>
#include <QStandardPaths>

ChildProcess::ChildProcess() : mProcess(std::make_unique<QProcess>()) {
    // Keeps error text out of what ReadOutput returns.
    mProcess->setProcessChannelMode(QProcess::SeparateChannels);
}

ChildProcess::~ChildProcess() {
    Kill();
}

std::string ChildProcess::FindProgram(const std::string& name) {
    return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments) {
    QStringList args;
    for (const std::string& a : arguments)
        args << QString::fromStdString(a);
    mProcess->start(QString::fromStdString(program), args, QIODevice::ReadWrite);
    return mProcess->waitForStarted(10000);
}

bool ChildProcess::IsRunning() const {
    return mProcess->state() != QProcess::NotRunning;
}

bool ChildProcess::Write(std::string_view data, int waitMs) {
    if (!IsRunning())
        return false;
    // Empty data queues nothing, so such a call only helps earlier input drain.
    if (!data.empty() && mProcess->write(data.data(), qint64(data.size())) < 0)
        return false;
    // Running out of time is not a failure: the rest stays buffered and InputPending reports it.
    if (mProcess->bytesToWrite() > 0)
        mProcess->waitForBytesWritten(waitMs);
    return IsRunning();
}

bool ChildProcess::InputPending() const {
    return mProcess->bytesToWrite() > 0;
}

void ChildProcess::CloseInput() {
    mProcess->closeWriteChannel();
}

std::string ChildProcess::ReadOutput(int waitMs) {
    // Output left by a child that has ended is still returned, without waiting.
    if (mProcess->bytesAvailable() == 0 && IsRunning())
        mProcess->waitForReadyRead(waitMs);
    mErrors += mProcess->readAllStandardError().toStdString();
    return mProcess->readAllStandardOutput().toStdString();
}

std::string ChildProcess::ErrorOutput() {
    mErrors += mProcess->readAllStandardError().toStdString();
    return mErrors;
}

bool ChildProcess::WaitForEnd(int waitMs) {
    if (IsRunning())
        mProcess->waitForFinished(waitMs);
    return !IsRunning();
}

int ChildProcess::ExitCode() const {
    // The exit status alone does not reveal a failed start, so the error is checked as well.
    if (IsRunning() || mProcess->exitStatus() != QProcess::NormalExit ||
        mProcess->error() == QProcess::FailedToStart)
        return -1;
    return mProcess->exitCode();
}

std::string ChildProcess::ErrorText() const {
    return mProcess->errorString().toStdString();
}

void ChildProcess::Kill() {
    if (!IsRunning())
        return;
    mProcess->kill();
    // Gives the killed process up to five seconds to finish before the QProcess can be destroyed.
    mProcess->waitForFinished(5000);
}
