/*
 * Shows completion candidates in a pop-up and turns keys and clicks into messages to the editor. A
 * key enters at KeyFromEditor and ends in a move of the selection, a submit, a cancel, or a typed
 * key followed by a fresh request that refills the list. Submit and cancel share the
 * optionSubmitted flag, so the first one settles the outcome and starts the timer that closes the
 * window. CreateControls must run before the window is shown or given keys, since it makes the
 * list and the timer they use.
 */
#include "editor/control/SuggestionWindow.h"

#include "editor/text/MessageBus.h"
#include "platform/Yield.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Screen.h"

#include <algorithm>

namespace {
PicturePtr gMeasuringPicture;
} // namespace

SuggestionWindow::SuggestionWindow() : Window(Window::Kind::Popup) {}

// The timer is null if CreateControls never ran.
SuggestionWindow::~SuggestionWindow() {
    if (mTimer1)
        mTimer1->SetMode(Timer::kModeOff);
}

void SuggestionWindow::Layout() {
    SetTitle("");
    SetMinimumSize(64, 64);
    SetMaximumSize(32000, 32000);
    SetResizeable(false);
    ApplySize();
}

void SuggestionWindow::CreateControls() {
    mOptionList = std::make_shared<Listbox>();
    mOptionList->Name = "optionList";
    AddControl(mOptionList);
    mOptionList->SetBounds(0, 0, mWidth, mHeight);
    mOptionList->LockRight = true;
    mOptionList->LockBottom = true;
    mOptionList->SetColumnCount(1);
    mOptionList->SetHasHeading(false);
    mOptionList->ApplySetting("Border", Layout::Bool(true));
    mOptionList->ApplySetting("ScrollBarVertical", Layout::Bool(true));
    mOptionList->ApplySetting("ScrollBarHorizontal", Layout::Bool(false));
    mOptionList->ApplySetting("TextFont", Layout::Str("SmallSystem"));
    mOptionList->SetRowHeight(kRowHeight);
    // The editor keeps the keyboard focus; the list only shows and takes clicks.
    mOptionList->SetTabStop(false);
    // The window owns the list and the timer, so a strong pointer in their handlers would form a
    // cycle and the window would never be destroyed. shared_from_this also needs the window to be
    // held by a shared_ptr already.
    std::weak_ptr<SuggestionWindow> weak =
        std::static_pointer_cast<SuggestionWindow>(shared_from_this());
    mOptionList->CellClick = [weak](int64_t row, int column, int x, int y) {
        auto self = weak.lock();
        return self && self->optionList_CellClick(row, column, x, y);
    };

    mTimer1 = std::make_shared<Timer>();
    mTimer1->SetPeriod(10);
    mTimer1->SetMode(Timer::kModeOff);
    mTimer1->SetEnabled(true);
    mTimer1->Action = [weak] {
        if (auto self = weak.lock())
            self->Timer1_Action();
    };
}

// Keeps the position and applies mWidth and mHeight. Layout may call this before the list exists,
// hence the null check.
void SuggestionWindow::ApplySize() {
    SetBounds(Left(), Top(), mWidth, mHeight);
    // The list fills the window (set here: a hidden window's children do
    // not follow its size).
    if (mOptionList)
        mOptionList->SetBounds(0, 0, mWidth, mHeight);
}

PicturePtr SuggestionWindow::MeasuringPicture() {
    if (!gMeasuringPicture)
        gMeasuringPicture = std::make_shared<Picture>(1, 1);
    return gMeasuringPicture;
}

// The message is returned after delivery so that the caller can read what the receiver added to
// it. A nil argument is left out altogether.
std::shared_ptr<Message> SuggestionWindow::Send(int64_t kind, const Variant& arg) {
    ObjectPtr self = shared_from_this();
    auto m = std::make_shared<Message>(Variant(self), self);
    m->AddInfo(Message::kInfoKind, Variant(kind));
    if (!arg.IsNil())
        m->AddInfo(Message::kInfoArg, arg);
    MessageBus::SendMessage(m);
    return m;
}

AutocompleteOptionsPtr SuggestionWindow::RequestOptions() {
    std::shared_ptr<Message> reply = Send(kMsgRequestOptions, Variant());
    const Variant v = reply->Info(Message::kInfoArg2);
    // Null both for no reply and for an object of another class.
    return v.IsNil() ? nullptr : std::dynamic_pointer_cast<AutocompleteOptions>(v.ObjectValue());
}

void SuggestionWindow::show(int x, int y) {
    AutocompleteOptionsPtr options = RequestOptions();
    if (!options)
        return;
    // Loading comes first because it sets the mHeight used below. With ten rows the height is 144,
    // so on a screen 900 high a y of 850 becomes 756.
    loadSuggestions(&options->Options);
    int top = y;
    const int screenHeight = Screen::At(0).Height;
    if (screenHeight < top + mHeight)
        top = screenHeight - mHeight;
    SetBounds(x, top, mWidth, mHeight);
    Show();
}

void SuggestionWindow::loadSuggestions(const std::vector<std::string>* options) {
    mOptionList->DeleteAllRows();
    if (options) {
        for (const std::string& option : *options) {
            mOptionList->AddRow(option);
            // The width starts at 120 and only grows: a candidate 150 wide makes it 160, and a
            // later reload with shorter ones leaves it there.
            const int w = int(MeasuringPicture()->GetGraphics().StringWidth(option));
            if (mWidth < w)
                mWidth = w + 10;
            // Other code may run here; the caller's AutocompleteOptionsPtr keeps the vector alive
            // meanwhile.
            Cooperative::YieldPoint();
        }
    }
    if (mOptionList->RowCount() > 0)
        mOptionList->SetListIndex(0);
    // Five rows give 5 * 14 + 4 = 74; a long list stops at half the screen height and scrolls.
    mHeight = int(std::min<double>(double(mOptionList->RowCount()) * kRowHeight + 4,
                                   double(Screen::At(0).Height) / 2));
    ApplySize();
    mOptionList->SetScrollPosition(0);
}

bool SuggestionWindow::KeyFromEditor(const std::string& key) {
    if (key.empty())
        return false;
    if (mOpenedByItself)
        return KeyWhileUnasked(key);
    if (optionList_KeyDown(key))
        return true;
    // The arrow keys: what the list would do with the focus.
    if (key[0] == Keys::Up)
        MoveSelection(-1);
    else if (key[0] == Keys::Down)
        MoveSelection(1);
    // Left and Right also end here, taken without effect, so a window the user asked for keeps
    // every key that isn't empty.
    return true;
}

bool SuggestionWindow::KeyWhileUnasked(const std::string& key) {
    // Unsigned matters for the test c < 32 below: a byte such as 0xC3, which starts an é in UTF-8,
    // would be negative as a signed char and cancel the list.
    const unsigned char c = static_cast<unsigned char>(key[0]);
    switch (c) {
    case Keys::Up:
    case Keys::Down:
        MoveSelection(c == Keys::Up ? -1 : 1);
        // Set even when the selection could not move, so in a list of one row Down and then Return
        // submits.
        mMoved = true;
        return true;
    case Keys::Escape:
        cancel(true);
        return true;
    case Keys::Tab:
        submit("");
        return true;
    case Keys::Return:
    case Keys::Enter:
        if (mMoved) {
            submit("");
            return true;
        }
        cancel(true);
        return false;
    default:
        break;
    }
    // What types nothing, a chord and a blank end the list and go on.
    if (c < 32 || c == Keys::Delete || c == ' ' || Keyboard::ControlKey() || Keyboard::AltKey()) {
        cancel(true);
        return false;
    }
    // Control keys and the blank are gone by now, so this takes the path that sends the key as
    // typed and reloads.
    return optionList_KeyDown(key);
}

void SuggestionWindow::MoveSelection(int64_t by) {
    const int64_t rows = mOptionList->RowCount();
    if (rows == 0)
        return;
    const int64_t current = mOptionList->ListIndex();
    // With nothing selected either direction picks row 0; otherwise the move stops at the ends
    // without wrapping.
    const int64_t row = std::clamp<int64_t>(current < 0 ? 0 : current + by, 0, rows - 1);
    mOptionList->SetListIndex(row);
    // The 4 is the same allowance loadSuggestions adds. At height 74 five rows are visible, so
    // moving to row 5 from a scroll position of 0 scrolls to 1.
    const int64_t visible = std::max<int64_t>(1, (mHeight - 4) / kRowHeight);
    const int64_t first = mOptionList->ScrollPosition();
    if (row < first)
        mOptionList->SetScrollPosition(row);
    else if (row >= first + visible)
        mOptionList->SetScrollPosition(row - visible + 1);
}

bool SuggestionWindow::optionList_KeyDown(const std::string& key) {
    const unsigned char c = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
    switch (c) {
    case 27:
    case 8:
    case 127:
        cancel(true);
        return true;
    case 9:
    case 13:
    case 3:
    case 32:
        submit("");
        return true;
    case 28:
    case 29:
    case 30:
    case 31:
        return false;
    default:
        break;
    }
    // The key goes out before the request, so the options that come back already reflect the typed
    // text.
    Send(kMsgKeyTyped, Variant(key));
    AutocompleteOptionsPtr options = RequestOptions();
    if (!options) {
        cancel(true);
        return true;
    }
    loadSuggestions(&options->Options);
    // The result stays true even when this cancels: the editor has been sent the key, and false
    // would hand it over a second time.
    if (mOptionList->RowCount() == 0)
        cancel(true);
    return true;
}

bool SuggestionWindow::optionList_CellClick(int64_t row, int column, int x, int y) {
    (void)x;
    (void)y;
    submit(mOptionList->Cell(row, column));
    return false;
}

void SuggestionWindow::optionList_LostFocus() {
    cancel(false);
}

// Empty text stands for the selected row; with no row selected an empty string is sent.
void SuggestionWindow::submit(std::string text) {
    if (optionSubmitted)
        return;
    // Set before sending, because the editor acts during Send, and a loss of focus it causes would
    // otherwise come back as a cancel.
    optionSubmitted = true;
    if (text.empty()) {
        const int64_t row = mOptionList->ListIndex();
        text = row >= 0 ? mOptionList->Cell(row, 0) : std::string();
    }
    Send(kMsgSubmit, Variant(text));
    StartTimer();
}

void SuggestionWindow::cancel(bool refocus) {
    if (optionSubmitted)
        return;
    optionSubmitted = true;
    Send(kMsgCancel, Variant(refocus));
    StartTimer();
}

// Closing by timer lets the key or click handler that led here return before the window goes away.
void SuggestionWindow::StartTimer() {
    mTimer1->SetMode(Timer::kModeSingle);
}

void SuggestionWindow::Timer1_Action() {
    if (IsOpen()) // the application may have closed it already
        CloseWindow();
}
