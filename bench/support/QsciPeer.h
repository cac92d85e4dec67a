#pragma once
// QScintilla's editor with its SQL lexer, the peer that the editor's
// figures (highlighting, its memory, a keystroke) are measured against side
// by side. Only in a benchmark build that found the library
// (ORVANE_HAVE_QSCINTILLA, bench/CMakeLists.txt); the program never links it.
// Needs the application object of the GUI set-up (ORVANE_BENCHMARK_GUI_MAIN).
// Its headers define Qt's keyword macros (emit, slots, signals): include it
// after the other support headers.
#if ORVANE_HAVE_QSCINTILLA
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <cstdint>
#include <string>

namespace QsciPeer {

// An editor of 1000 x 800 with line numbers, UTF-8, the SQL lexer set.
class Editor {
public:
    Editor() {
        mView.resize(1000, 800);
        mView.setUtf8(true);
        mView.setMarginLineNumbers(0, true);
        mView.setMarginWidth(0, "0000000");
        mView.setLexer(&mLexer);
    }
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // The text as UTF-8, handed over without a conversion of ours.
    void SetText(const std::string& utf8) {
        mView.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, utf8.c_str());
    }
    // Runs the lexer over the whole text, as a full highlighting does.
    void ColouriseAll() { mView.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L); }
    // Where the styled part of the text ends (the whole text once coloured).
    int64_t StyledEnd() const {
        return int64_t(mView.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED));
    }
    int64_t Length() const {
        return int64_t(mView.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    }
    int StyleAt(int64_t at) const {
        return int(mView.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)at));
    }
    QsciScintilla& View() { return mView; }

private:
    QsciLexerSQL mLexer;
    QsciScintilla mView;
};

} // namespace QsciPeer
#endif
