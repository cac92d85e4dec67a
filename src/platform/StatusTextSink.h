#pragma once
// Where a one-line outcome text goes: the status bar implements it. The
// database layer writes its reports through this interface so that it never
// depends on window code.
#include <string>

class StatusTextSink {
public:
    virtual ~StatusTextSink() = default;
    // Shows the text; a sink may ignore a text equal to the one it shows.
    virtual void SetText(const std::string& text) = 0;
};
