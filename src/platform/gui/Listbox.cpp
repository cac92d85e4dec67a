/*
 * Implements a grid of text rows on a Qt table view. The texts live in a RowStore reached through
 * the list's GridModel; the Qt model holds none and answers from the store, but only for the rows
 * announced to it. New rows enter the store at once and reach the view in batches through
 * QueueFlush and Flush, so code that needs a Qt index for a row calls Flush first. Native holds
 * the state shared by model, view, delegate and header. View and delegate pass user input to the
 * owner's Event_ methods.
 */
#include "platform/gui/Listbox.h"

#include "platform/GridModel.h"
#include "platform/Invariant.h"
#include "platform/RowStore.h"
#include "platform/Text.h"
#include "platform/VisibleText.h"
#include "platform/Yield.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/ColorScheme.h"
#include "platform/gui/ControlFont.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/GraphicsSurface.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Picture.h"
#include "platform/gui/QtSupport.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

// ------------------------------------------------------------------ engine

namespace {

// Gives the cell editor's key string for Event_CellKeyDown. A key listed here gives its control
// code whatever text comes with it; any other gives the text typed. That text is empty for a
// modifier pressed alone, and the editor's event filter then passes the event on without raising
// CellKeyDown.
std::string KeyText(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Left:
        return std::string(1, Keys::Left);
    case Qt::Key_Right:
        return std::string(1, Keys::Right);
    case Qt::Key_Up:
        return std::string(1, Keys::Up);
    case Qt::Key_Down:
        return std::string(1, Keys::Down);
    case Qt::Key_Home:
        return std::string(1, Keys::Home);
    case Qt::Key_End:
        return std::string(1, Keys::End);
    case Qt::Key_PageUp:
        return std::string(1, Keys::PageUp);
    case Qt::Key_PageDown:
        return std::string(1, Keys::PageDown);
    case Qt::Key_Return:
        return std::string(1, Keys::Return);
    case Qt::Key_Enter:
        return std::string(1, Keys::Enter);
    case Qt::Key_Backspace:
        return std::string(1, Keys::Backspace);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return std::string(1, Keys::Tab);
    case Qt::Key_Escape:
        return std::string(1, Keys::Escape);
    case Qt::Key_Delete:
        return std::string(1, Keys::Delete);
    default:
        return QtSupport::FromQ(e->text());
    }
}

// The space between a cell's edges and its text.
constexpr int kCellTextInset = 4;

// Keys the window has whatever control holds the focus: Ctrl+Tab,
// Ctrl+Shift+Tab, Ctrl+Page Up and Ctrl+Page Down go from tab to tab.
bool IsWindowKey(const QKeyEvent* e) {
    if (!(e->modifiers() & Qt::ControlModifier))
        return false;
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// Parses a width text: pixels, a percentage or a share ("", "1*", "2*").
struct WidthSpec {
    // One share is the default, and it is also what a width text that cannot be read ends up as.
    enum Kind { Pixels, Percent, Share } kind = Share;
    double amount = 1;
};

// "120" is 120 pixels, "25%" a quarter of the view's width, "2*" two shares, and "*" or an empty
// text one share. A text whose number cannot be read, such as "x%" or "x*", gives one share as
// well, so no input is refused.
WidthSpec ParseWidth(const std::string& text) {
    std::string t = Text::Trim(text);
    WidthSpec s;
    if (t.empty())
        return s;
    double v = 0;
    if (t.back() == '%') {
        if (TextToDouble(Text::Trim(t.substr(0, t.size() - 1)), v)) {
            s.kind = WidthSpec::Percent;
            s.amount = v;
        }
        return s;
    }
    if (t.back() == '*') {
        std::string n = Text::Trim(t.substr(0, t.size() - 1));
        s.amount = n.empty() ? 1 : (TextToDouble(n, v) ? v : 1);
        return s;
    }
    if (TextToDouble(t, v)) {
        s.kind = WidthSpec::Pixels;
        s.amount = v;
    }
    return s;
}

} // namespace

class ListModel;
class ListView;
class ListDelegate;
class FilterHeader;

// State shared by the list and its four Qt helpers, each of which keeps a pointer to it. The
// headings, widths and alignments have one element per column, so whoever changes the column count
// has to resize all three with it.
struct Listbox::Native {
    Listbox* owner = nullptr;
    // Guarded: the view goes with its widget tree, which the engine may
    // delete before the list (a tab closed while its page is still held).
    QPointer<ListView> view;
    // Model and delegate are parented to the view, so Qt deletes them with it; these pointers own
    // nothing.
    ListModel* model = nullptr;
    ListDelegate* delegate = nullptr;
    int columns = 1;
    std::vector<std::string> headings{std::string()};
    std::vector<std::string> widths{std::string()};
    std::vector<int> alignments{0};
    // The number of rows Qt has been told of. The store may hold more: rows from this number up to
    // the store's size wait for the next Flush and have no valid Qt index until then.
    int64_t announced = 0;
    // True while a flush timer is pending, so that a thousand added rows start one timer and not a
    // thousand.
    bool flushQueued = false;
    // Set while ApplyWidths resizes the sections. Without it the sectionResized handler would
    // write the computed pixels over a width text such as "2*", and the column would stop
    // following the view's size.
    bool applyingWidths = false;
    // Set while code changes the rows or the selection. SelectionFromView then returns at once, so
    // the Change event is left to the method that made the change.
    bool syncingSelection = false;
    bool resizable = false;
    int rowHeight = 0;
    bool cellSelection = false;
    int sortColumn = -1;
    // 1 for ascending, -1 for descending, 0 for no mark.
    int sortDirection = 0;
    FilterHeader* header = nullptr;

    // The heading's sort indicator as the list's own mark says.
    void ApplySortMark();
    // Whether the cell shows as selected.
    bool ShownSelected(int64_t row, int column) const;

    void Flush();
    void QueueFlush();
    // The rows up to the bottom of the view at its scroll position.
    int64_t RowsToFill() const;
    // The row is not checked here, unlike in Listbox::CellView: the caller has to pass a row that
    // the store holds.
    std::string_view CellView(int64_t row, int column) const {
        return owner->Store().Text(size_t(row), column);
    }
    void ApplyWidths();
    void SelectionFromView();
};

class ListModel : public QAbstractTableModel {
public:
    explicit ListModel(Listbox::Native* n) : mNative(n) {}
    // Qt requires the count to change only between a begin and an end call. The answer is
    // therefore the announced count and not the store's size, which runs ahead while rows are
    // being added. A valid parent is a cell, and cells have no children.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(mNative->announced);
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : mNative->columns;
    }
    // The roles are answered in a fixed order: the tool tip, then a tick box, then the screen
    // reader's text, then the plain text. A tick state of 0 or more means that the cell is a tick
    // box, with 0 for unticked; a negative state sends the cell on to the text roles.
    QVariant data(const QModelIndex& index, int role) const override {
        if (index.isValid() && role == Qt::ToolTipRole) {
            std::string tip = Guard::RunGuardedResult<std::string>(
                [&] { return mNative->owner->CellHelpText(index.row(), index.column()); },
                std::string());
            return tip.empty() ? QVariant() : QVariant(QtSupport::ToQ(tip));
        }
        // A tick box is said by its state; its stored text ("1") is no name.
        const int tick =
            index.isValid()
                ? Guard::RunGuardedResult<int>(
                      [&] { return mNative->owner->CellTickState(index.row(), index.column()); },
                      -1)
                : -1;
        if (tick >= 0) {
            if (role == Qt::CheckStateRole)
                return tick ? Qt::Checked : Qt::Unchecked;
            if (role == Qt::AccessibleTextRole || role == Qt::DisplayRole)
                return QString();
        }
        if (index.isValid() && role == Qt::AccessibleTextRole) {
            // A screen reader says a missing value as "NULL", whatever text
            // the cell shows for it.
            if (mNative->owner->CellStyle(index.row(), index.column()) == Listbox::StyleNull)
                return QStringLiteral("NULL");
            return QtSupport::ToQ(mNative->owner->Cell(index.row(), index.column()));
        }
        // Other roles, such as font and colour, stay empty, because ListDelegate::paint chooses
        // those itself.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return QtSupport::ToQ(mNative->owner->Cell(index.row(), index.column()));
    }
    // Reached from the delegate's setModelData. SetCell emits dataChanged through CellChanged, so
    // it is not emitted again here.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        mNative->owner->SetCell(index.row(), index.column(), QtSupport::FromQ(value.toString()));
        return true;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= int(mNative->headings.size()))
            return {};
        // Headings are column names from the file: shown with their escapes.
        return QtSupport::ToQ(VisibleText::Of(mNative->headings[size_t(section)]));
    }
    // The editable flag opens no editor by itself, as the view's edit triggers are off, but the
    // edit() call in EditCell does nothing for a cell without it.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
        if (mNative->owner->CellTickState(index.row(), index.column()) >= 0)
            flags |= Qt::ItemIsUserCheckable;
        return flags;
    }
    // Qt keeps the begin and end calls protected, so these pass them on to the list. The caller
    // has to change the counts between the two: Qt still reads the old state in the begin call and
    // expects the new one in the end call.
    void BeginInsert(int first, int last) { beginInsertRows({}, first, last); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(int first, int last) { beginRemoveRows({}, first, last); }
    void EndRemove() { endRemoveRows(); }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void BeginInsertCols(int first, int last) { beginInsertColumns({}, first, last); }
    void EndInsertCols() { endInsertColumns(); }
    void BeginRemoveCols(int first, int last) { beginRemoveColumns({}, first, last); }
    void EndRemoveCols() { endRemoveColumns(); }
    // Needs at least one announced row, as the end index would otherwise be invalid; AfterReorder
    // tests for that before it calls.
    void AllChanged() { emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1)); }
    void CellChanged(int row, int column) {
        QModelIndex i = index(row, column);
        emit dataChanged(i, i);
    }
    void HeadingsChanged() { emit headerDataChanged(Qt::Horizontal, 0, mNative->columns - 1); }

private:
    Listbox::Native* mNative;
};

// Draws the cells and runs the one cell editor that can be open. An edit opens through
// createEditor and setEditorData, and ends through End or, when Qt closes the editor itself,
// through destroyEditor. Qt declares its delegate methods const, which is why the editing state is
// changed there through a const_cast.
class ListDelegate : public QStyledItemDelegate {
public:
    explicit ListDelegate(Listbox::Native* n) : mNative(n) {}

    // Set together with row and column in createEditor and cleared together with them. A null
    // editor means that no edit is open, and row and column are then -1.
    QPointer<QLineEdit> editor;
    int64_t row = -1;
    int column = -1;
    // What the next editor opens with (EditCellShowing): its own text in
    // place of EditText, read-only, and the placeholder an empty editor
    // shows.
    bool nextHasText = false;
    QString nextText;
    bool nextReadOnly = false;
    QString nextPlaceholder;
    // The text the open editor started with.
    QString openedText;
    // Whether the edit that ended last changed its cell.
    bool lastChanged = false;

    // An editor's text goes into its cell only when the user changed it:
    // the text a value was shown as need not be the value (bytes that are
    // not characters, a long text's cut form, a missing value shown by its
    // placeholder), and writing it back unasked would change the cell. Text
    // typed and taken back again changed nothing.
    bool Changed(const QLineEdit* e) const {
        return e && !e->isReadOnly() && e->isModified() && e->text() != openedText;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // A tick box is the owner's to toggle (a click raises CellClick, Space
    // SpaceKey): the engine's own check-box handling stays out, and the
    // click selects its row as on any cell.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                     const QModelIndex&) override {
        return false;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        // The editor is a child of the view's widget, so it cannot outlive the view; the guarded
        // pointer turns null if Qt deletes it.
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        // The editor's own limit (32767 characters) would cut a longer
        // value short and write the cut text back.
        e->setMaxLength(std::numeric_limits<int>::max());
        auto* self = const_cast<ListDelegate*>(this);
        e->setReadOnly(nextReadOnly);
        self->editor = e;
        // The numbers are kept in place of the index, since Qt's indexes are good only for the
        // moment. The list ends an open edit before it removes or reorders rows, so the numbers
        // still name the cell being edited.
        self->row = index.row();
        self->column = index.column();
        return e;
    }
    void setEditorData(QWidget* w, const QModelIndex& index) const override {
        auto* e = qobject_cast<QLineEdit*>(w);
        if (!e)
            return;
        if (nextHasText)
            e->setText(nextText);
        else
            e->setText(QtSupport::ToQ(mNative->owner->EditText(index.row(), index.column())));
        // The text just set is the starting point. With the modified flag cleared and the text
        // noted, Changed reports only what the user does from here on.
        e->setModified(false);
        const_cast<ListDelegate*>(this)->openedText = e->text();
        const QString placeholder =
            nextHasText
                ? nextPlaceholder
                : QtSupport::ToQ(mNative->owner->EditPlaceholder(index.row(), index.column()));
        if (placeholder.isEmpty())
            return;
        // The placeholder is drawn as the grid draws a missing value: grey
        // and italic, while nothing is typed.
        e->setPlaceholderText(placeholder);
        QPalette palette = e->palette();
        palette.setColor(QPalette::PlaceholderText, QtSupport::ToQ(Listbox::MissingValueColor()));
        e->setPalette(palette);
        // Text and placeholder share the editor's one font, so it has to turn upright with the
        // first character typed and italic again when the field is emptied. The connection below
        // has the editor as its context and ends with it.
        auto italicWhileEmpty = [e](const QString& text) {
            QFont font = e->font();
            font.setItalic(text.isEmpty());
            e->setFont(font);
        };
        italicWhileEmpty(e->text());
        QObject::connect(e, &QLineEdit::textChanged, e, italicWhileEmpty);
    }
    // The test stands here and not only in End, so that a commit started by Qt itself also leaves
    // an untouched cell alone.
    void setModelData(QWidget* w, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* e = qobject_cast<QLineEdit*>(w);
        if (Changed(e))
            model->setData(index, e->text(), Qt::EditRole);
    }
    void destroyEditor(QWidget* w, const QModelIndex& index) const override {
        auto* self = const_cast<ListDelegate*>(this);
        // Covers an editor that Qt closes on its own. After End the field is already null, or
        // names a newer editor that a handler has opened, and then the state must stay as it is.
        if (w == editor.data()) {
            self->editor = nullptr;
            self->row = -1;
            self->column = -1;
        }
        QStyledItemDelegate::destroyEditor(w, index);
    }

    // Ends the open edit; raises CellAction when the text was kept.
    void End(bool keep) {
        QLineEdit* e = editor.data();
        if (!e)
            return;
        // Row and column are copied and the fields cleared before any signal goes out. Closing the
        // editor moves the focus and can lead back here, where a null editor makes the second call
        // do nothing. The CellAction handler may also open the next edit, so the fields are not
        // touched again after it has run.
        int64_t r = row;
        int c = column;
        editor = nullptr;
        row = -1;
        column = -1;
        // Worked out before the commit, while the editor still has its text and modified flag as
        // the user left them. CellAction's handler can then ask EditChangedCell about this edit.
        lastChanged = keep && Changed(e);
        if (keep)
            emit commitData(e);
        emit closeEditor(e, QAbstractItemDelegate::NoHint);
        if (keep)
            mNative->owner->Event_CellAction(r, c);
    }

protected:
    // True stops the event; false lets the line edit have it. Keys are offered to the owner's
    // CellKeyDown first. If it declines, Tab and Return end the edit and keep the text, Escape
    // drops the text, and other keys go on to the editor. Qt's own filter is not called for the
    // open editor, as it has its own rules for ending an edit on these keys.
    bool eventFilter(QObject* object, QEvent* event) override {
        QLineEdit* e = editor.data();
        if (!e || object != e)
            return QStyledItemDelegate::eventFilter(object, event);
        if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            // Ctrl+Tab is the window's (it switches tabs), not a Tab of the
            // cell: it goes on to the window.
            if (IsWindowKey(ke))
                return false;
            std::string key = KeyText(ke);
            if (key.empty())
                return false;
            int64_t r = row;
            int c = column;
            bool consumed = Guard::RunGuardedResult<bool>(
                [&] { return mNative->owner->Event_CellKeyDown(r, c, key); }, false);
            if (editor.data() != e)
                return true; // the handler moved the edit on or ended it
            if (consumed)
                return true;
            switch (ke->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                Guard::RunGuarded([&] { End(true); });
                return true;
            case Qt::Key_Escape:
                Guard::RunGuarded([&] { End(false); });
                return true;
            default:
                return false;
            }
        }
        if (event->type() == QEvent::FocusOut) {
            auto* fe = static_cast<QFocusEvent*>(event);
            // A popup, such as the editor's context menu, borrows the focus only for a while, so
            // the edit stays open. In other cases the decision waits for the next event-loop turn:
            // by then the focus may be back, or another edit may have started. The timer has the
            // editor as its context, so it is dropped if the editor is deleted first.
            if (fe->reason() != Qt::PopupFocusReason && !QApplication::activePopupWidget())
                QTimer::singleShot(0, e, [this, e] {
                    if (editor.data() == e && !e->hasFocus())
                        Guard::RunGuarded([&] { End(true); });
                });
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride)
            return false;
        return false;
    }

private:
    Listbox::Native* mNative;
};

// The headings, with a row of filter fields under them when asked for: the
// headings take the upper part of the header and the fields, one per
// column, the lower part, placed under their columns as they scroll and
// resize.
class FilterHeader : public QHeaderView {
public:
    explicit FilterHeader(Listbox::Native* n) : QHeaderView(Qt::Horizontal), mNative(n) {
        // The three signals cover a column resized, columns added or removed, and the header
        // itself laid out anew; after each of them the fields no longer stand under their columns.
        connect(this, &QHeaderView::sectionResized, this, [this] { PlaceFields(); });
        connect(this, &QHeaderView::sectionCountChanged, this, [this] { PlaceFields(); });
        connect(this, &QHeaderView::geometriesChanged, this, [this] { PlaceFields(); });
    }
    bool Shown() const { return mShown; }
    void SetShown(bool v) {
        if (v == mShown)
            return;
        mShown = v;
        PlaceFields();
        // The size hint has changed by the height of the field strip, so the layout is told to ask
        // for it again.
        updateGeometry();
        viewport()->update();
    }
    // Null for a column out of range, and also while the filter row is hidden, because PlaceFields
    // then empties the list.
    QLineEdit* Field(int column) const {
        return column >= 0 && size_t(column) < mFields.size() ? mFields[size_t(column)].data()
                                                              : nullptr;
    }
    // Zero while the row is hidden, so the size hint and the section painting need no case of
    // their own. With a font 16 pixels high the strip takes 24.
    int FieldHeight() const { return mShown ? fontMetrics().height() + 8 : 0; }
    QSize sizeHint() const override {
        QSize s = QHeaderView::sizeHint();
        s.setHeight(s.height() + FieldHeight());
        return s;
    }
    void PlaceFields();

protected:
    // The section is painted shorter by the strip's height, so the heading text and its borders
    // stay above the fields.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        QHeaderView::paintSection(painter, rect.adjusted(0, 0, 0, -FieldHeight()), logicalIndex);
    }
    void scrollContentsBy(int dx, int dy) override {
        QHeaderView::scrollContentsBy(dx, dy);
        PlaceFields();
    }
    void mousePressEvent(QMouseEvent* e) override {
        // A press in the fields' strip is no heading click.
        if (mShown && e->position().y() >= height() - FieldHeight())
            return;
        QHeaderView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (mShown && e->position().y() >= height() - FieldHeight())
            return;
        QHeaderView::mouseReleaseEvent(e);
    }

private:
    Listbox::Native* mNative;
    bool mShown = false;
    // Indexed by column. The pointers are guarded because the fields are children of the header's
    // viewport and go with it.
    std::vector<QPointer<QLineEdit>> mFields;
};

// Offers keys and clicks to the owner before Qt's own handling, and brings pending rows in when a
// paint needs them. mNative is null at first, as the view has to exist before the list's other
// members do, so the handlers Qt may call early test it.
class ListView : public QTableView {
public:
    explicit ListView(Listbox::Native* n) : mNative(n) {}
    void SetNative(Listbox::Native* n) { mNative = n; }
    // Brings the scroll bars up to the rows announced so far.
    void Relayout() { updateGeometries(); }

protected:
    // Percentages and shares are worked out from the viewport's width, so a new size means new
    // column widths.
    void resizeEvent(QResizeEvent* e) override {
        QTableView::resizeEvent(e);
        if (mNative)
            mNative->ApplyWidths();
    }
    // The order of the branches matters. Window keys are ignored first so that they travel on to
    // the window; Tab and Space follow, which concern every list; after that come the keys for
    // lists with cell selection. A key that no branch takes goes to Qt's table view.
    void keyPressEvent(QKeyEvent* e) override {
        Listbox* owner = mNative ? mNative->owner : nullptr;
        if (!owner) {
            QTableView::keyPressEvent(e);
            return;
        }
        if (IsWindowKey(e)) {
            e->ignore();
            return;
        }
        // Tab walks the cell cursor along its row and leaves the list at
        // the row's end (Shift+Tab at its start) for the next control; a
        // list without a cell cursor leaves at once. (The engine's own Tab
        // wraps from cell to cell, so the focus never got out.)
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
            if (!TabWithinRow(e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier)))
                e->ignore();
            return;
        }
        // Qt marks keys of the number pad with a modifier bit of their own, which is masked out
        // here. Without a cursor cell the row from ListIndex is offered. If the owner declines,
        // the key goes on to the branches below.
        if (e->key() == Qt::Key_Space && !(e->modifiers() & ~Qt::KeypadModifier)) {
            mNative->Flush();
            const QModelIndex cur = currentIndex();
            const int64_t row = cur.isValid() ? cur.row() : owner->ListIndex();
            if (Guard::RunGuardedResult<bool>([&] { return owner->Event_SpaceKey(row); }, false)) {
                e->accept();
                return;
            }
        }
        // The cell cursor's keys are the data grids' (cell selection); other
        // lists leave them to the engine (and Return to the window).
        if (!mNative->cellSelection) {
            QTableView::keyPressEvent(e);
            return;
        }
        // Rows still waiting become part of the model, so that cursor keys can reach them.
        mNative->Flush();
        // The engine's own copy would take the cursor's cell only.
        if (e->matches(QKeySequence::Copy)) {
            Guard::RunGuarded([&] { owner->HandleMenuAction("EditCopy"); });
            e->accept();
            return;
        }
        if (e->matches(QKeySequence::Paste) && owner->HasMenuHandler("EditPaste")) {
            Guard::RunGuarded([&] { owner->HandleMenuAction("EditPaste"); });
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Delete &&
            !(e->modifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier))) {
            Guard::RunGuarded([&] { owner->Event_DeleteKey(); });
            e->accept();
            return;
        }
        // Shift is allowed in a plain key; only Ctrl and Alt rule it out.
        const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        const QModelIndex cur = currentIndex();
        const bool isReturn = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // Alt wins when both are held: Alt+Shift+Return is reported as "Alt+Return". If the owner
        // declines, Shift+Return goes on to the edit branch below, while Alt+Return does not,
        // because Alt makes the key no longer plain.
        if (isReturn && cur.isValid() && !(e->modifiers() & Qt::ControlModifier) &&
            (e->modifiers() & (Qt::AltModifier | Qt::ShiftModifier))) {
            const char* shortcut =
                (e->modifiers() & Qt::AltModifier) ? "Alt+Return" : "Shift+Return";
            if (Guard::RunGuardedResult<bool>(
                    [&] { return owner->Event_CursorShortcut(cur.row(), cur.column(), shortcut); },
                    false)) {
                e->accept();
                return;
            }
        }
        if (plain && cur.isValid() &&
            (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_F2)) {
            Guard::RunGuarded([&] { owner->Event_EditKey(cur.row(), cur.column()); });
            e->accept();
            return;
        }
        // Widens the selection to full rows. SelectedRows gives each row once, so a block over
        // rows 2 to 4 yields three ranges that run from the first to the last column. Select adds
        // them without dropping what is selected already.
        if (e->key() == Qt::Key_Space && e->modifiers() == Qt::ShiftModifier) {
            QItemSelection rows;
            for (int64_t r : owner->SelectedRows())
                rows.select(model()->index(int(r), 0),
                            model()->index(int(r), model()->columnCount() - 1));
            selectionModel()->select(rows, QItemSelectionModel::Select);
            viewport()->update();
            e->accept();
            return;
        }
        QTableView::keyPressEvent(e);
    }
    // Moves the cell cursor one cell along its row, as the arrow keys do;
    // false at the row's end (or without a cell cursor).
    bool TabWithinRow(bool back) {
        if (!mNative->cellSelection)
            return false;
        mNative->Flush();
        const QModelIndex cur = currentIndex();
        // Without a cursor cell the column is -1, which the validity test below turns away. In the
        // last of five columns the target is 5, and the answer is false.
        const int to = cur.column() + (back ? -1 : 1);
        if (!cur.isValid() || to < 0 || to >= model()->columnCount())
            return false;
        // The call names QTableView's handler and not this class's own, so the arrow goes straight
        // to Qt and not through the branches of keyPressEvent again.
        QKeyEvent arrow(QEvent::KeyPress, back ? Qt::Key_Left : Qt::Key_Right, Qt::NoModifier);
        QTableView::keyPressEvent(&arrow);
        return true;
    }
    // The cell a contextual click is on: an edit open on another cell ends
    // (as a click elsewhere ends it), and a cell outside the selected block
    // becomes the cell cursor, selected alone.
    void ContextualPress(const QPoint& pos) {
        Listbox* owner = mNative->owner;
        if (!mNative->cellSelection || !indexAt(pos).isValid())
            return;
        const QModelIndex at = indexAt(pos);
        if (owner->IsEditing() &&
            (owner->EditingRow() != at.row() || owner->EditingColumn() != at.column()))
            owner->EndEditing(true);
        // Ending the edit may have changed the rows.
        const QModelIndex idx = indexAt(pos);
        // A right click inside the selected block leaves the block as it is, so the menu can act
        // on all of it.
        if (idx.isValid() && !selectionModel()->isSelected(idx))
            owner->SetCursor(idx.row(), idx.column());
    }
    // True means the press is dealt with and Qt must not see it. That holds for each right click,
    // with or without a menu shown, so Qt's own selection never reacts to one. Another press on a
    // cell is offered to the owner as CellClick, with its position counted from the cell's corner,
    // and goes on to Qt if declined. The flush comes first so that indexAt knows the rows.
    bool Press(QMouseEvent* e) {
        Listbox* owner = mNative->owner;
        mNative->Flush();
        QPoint pos = e->position().toPoint();
        if (e->button() == Qt::RightButton) {
            Guard::RunGuarded([&] {
                ContextualPress(pos);
                MenuItemPtr base = MenuItem::Create();
                if (owner->Event_ConstructContextualMenu(base, pos.x(), pos.y()) &&
                    base->Count() > 0) {
                    QPoint g = viewport()->mapToGlobal(pos);
                    if (MenuItemPtr chosen = base->PopUp(g.x(), g.y()))
                        owner->Event_ContextualMenuAction(chosen);
                }
            });
            return true;
        }
        QModelIndex idx = indexAt(pos);
        if (idx.isValid()) {
            QRect r = visualRect(idx);
            bool consumed = Guard::RunGuardedResult<bool>(
                [&] {
                    return owner->Event_CellClick(idx.row(), idx.column(), pos.x() - r.x(),
                                                  pos.y() - r.y());
                },
                false);
            if (consumed)
                return true;
        }
        return false;
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (Press(e)) {
            e->accept();
            return;
        }
        QTableView::mousePressEvent(e);
    }
    // Qt sends this event in place of the second press. It is therefore treated as a press first,
    // so CellClick is raised for both clicks of a double click, and the owner's double-click event
    // follows for the left button, even when the press was consumed.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (!Press(e))
            QTableView::mousePressEvent(e);
        if (e->button() == Qt::LeftButton)
            Guard::RunGuarded([&] { mNative->owner->Event_DoubleClick(); });
        e->accept();
    }
    // What a double click on the heading's edge sizes the column to: its
    // widest text in view, measured as the cells draw it (a missing value
    // in italics, four pixels on each side), so that none is cut short.
    int sizeHintForColumn(int column) const override {
        if (!mNative || column < 0 || column >= mNative->columns || model()->rowCount() == 0)
            return 0;
        const Listbox* owner = mNative->owner;
        // rowAt gives -1 where there is no row. At the top that becomes row 0; at the bottom it
        // means that the rows end before the view does, so the model's last row is taken. Only
        // rows in view are measured, so the cost does not grow with the list.
        const int first = std::max(0, rowAt(0));
        int last = rowAt(viewport()->height() - 1);
        if (last < 0)
            last = model()->rowCount() - 1;
        QFont italic = font();
        italic.setItalic(true);
        const QFontMetrics plain(font()), slanted(italic);
        int widest = 0;
        for (int row = first; row <= last; ++row) {
            std::string_view text = mNative->CellView(row, column);
            const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
            const QFontMetrics& fm =
                owner->CellStyle(row, column) == Listbox::StyleNull ? slanted : plain;
            widest = std::max(widest, fm.horizontalAdvance(s));
        }
        // With a widest text of 80 pixels the column gets 80 + 2 * 4 = 88, which is just what
        // paint leaves for the text after taking off both insets.
        return widest + 2 * kCellTextInset;
    }
    void paintEvent(QPaintEvent* e) override {
        // A paint shows the rows added so far where they would fill the
        // view. Rows below it wait for the batch: announcing them here would
        // lay the view out again and paint it once more at the next turn,
        // so a load would repaint the view at every event-loop turn.
        if (mNative && mNative->announced < mNative->RowsToFill())
            mNative->Flush();
        QTableView::paintEvent(e);
    }

private:
    Listbox::Native* mNative;
};

// Draws one cell in layers: the selection colour, the owner's background, then the owner's text.
// The default text is drawn only if the owner's text handler reports that it drew nothing. The
// cell under an open editor is left out.
void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    Listbox* owner = mNative->owner;
    int64_t row = index.row();
    int column = index.column();
    QRect r = option.rect;
    if (editor && this->row == row && this->column == column)
        return; // the editor covers the cell
    // The owner's handlers work on the same painter, so its state is saved before them and
    // restored after them; the default text then starts from a known state.
    painter->save();
    bool selected = mNative->ShownSelected(row, column);
    if (selected)
        painter->fillRect(r, QtSupport::ToQ(Listbox::HighlightColor()));
    QWidget* vp = mNative->view->viewport();
    auto surface = std::make_shared<GraphicsSurface>();
    surface->AttachPainter(painter, vp->width(), vp->height(), vp->palette().base().color());
    Graphics whole(surface);
    Graphics g = whole.Clip(r.x(), r.y(), r.width(), r.height());
    Guard::RunGuarded([&] { owner->Event_CellBackgroundPaint(g, row, column); });
    Graphics t = whole.Clip(r.x(), r.y(), r.width(), r.height());
    t.ForeColor = selected ? Listbox::HighlightTextColor() : ColorScheme::Current().gridText;
    QFontMetrics fm(mNative->view->font());
    // Centres the line in the row, counted from the cell's top. A row of 22 pixels with a font 16
    // high and an ascent of 12 has its baseline at (22 - 16) / 2 + 12 = 15.
    int baseline = (r.height() - fm.height()) / 2 + fm.ascent();
    int x = kCellTextInset;
    bool drawn = Guard::RunGuardedResult<bool>(
        [&] { return owner->Event_CellTextPaint(t, row, column, x, baseline); }, false);
    surface->Detach();
    painter->restore();
    if (drawn)
        return;
    std::string_view text = mNative->CellView(row, column);
    if (text.empty())
        return;
    painter->save();
    painter->setClipRect(r);
    // A missing value is grey and italic, a BLOB's description grey: neither
    // reads as a text the cell holds.
    const uint8_t style = owner->CellStyle(row, column);
    QFont font = mNative->view->font();
    if (style == Listbox::StyleNull)
        font.setItalic(true);
    painter->setFont(font);
    const bool grey = style == Listbox::StyleNull || style == Listbox::StyleBlob;
    painter->setPen(QtSupport::ToQ(selected ? Listbox::HighlightTextColor()
                                   : grey   ? Listbox::MissingValueColor()
                                            : ColorScheme::Current().gridText));
    QRect area = r.adjusted(kCellTextInset, 0, -kCellTextInset, 0);
    QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Cut short by the font it is drawn in.
    s = QFontMetrics(font).elidedText(s, Qt::ElideRight, area.width());
    int a = column < int(mNative->alignments.size()) ? mNative->alignments[size_t(column)] : 0;
    Qt::Alignment h = a == Listbox::AlignCenter  ? Qt::AlignHCenter
                      : a == Listbox::AlignRight ? Qt::AlignRight
                                                 : Qt::AlignLeft;
    painter->drawText(area, int(h | Qt::AlignVCenter) | Qt::TextSingleLine, s);
    painter->restore();
}

// Tells Qt of the rows added since the last time. With 100 rows announced and 250 in the store,
// the inserted range is 100 to 249. The announced count changes between the two calls, as Qt still
// has to get the old count in the first. Nothing happens when the view is up to date.
void Listbox::Native::Flush() {
    int64_t total = int64_t(owner->Store().Size());
    if (total > announced) {
        model->BeginInsert(int(announced), int(total - 1));
        announced = total;
        model->EndInsert();
    }
}

// The vertical scroll bar counts rows, so its value is the first row in view. At row 40, with a
// view 300 pixels high and rows of 20, the result is 40 + 15 + 1 = 56; the extra row covers one
// that is partly visible. The step is at least 1, so the division holds before a height is set.
int64_t Listbox::Native::RowsToFill() const {
    const int step = std::max(1, rowHeight);
    return int64_t(view->verticalScrollBar()->value()) + view->viewport()->height() / step + 1;
}

void Listbox::Native::QueueFlush() {
    if (flushQueued)
        return;
    flushQueued = true;
    // The first screen of rows shows at once; after that the view hears of
    // new rows a few times a second, which keeps its bookkeeping (per-row
    // header sections, scroll range) from growing with every event-loop turn
    // and the view from being laid out and painted at every turn.
    int delay = announced < RowsToFill() ? 0 : 150;
    // The flag is cleared before the flush, so rows added from then on can queue the next one. The
    // model is the timer's context: if it is deleted first, the callback does not run.
    QTimer::singleShot(delay, model, [this] {
        flushQueued = false;
        Flush();
    });
}

// Works in two passes, as a share can be sized only when all fixed widths are known. In a view 400
// wide the widths "100", "25%", "*" and "3*" give fixed = 200, which leaves 200 for four shares:
// the columns become 100, 100, 50 and 150 pixels.
void Listbox::Native::ApplyWidths() {
    if (!view)
        return;
    int available = view->viewport()->width();
    std::vector<WidthSpec> specs;
    double fixed = 0, shares = 0;
    for (int i = 0; i < columns; ++i) {
        WidthSpec s = ParseWidth(widths[size_t(i)]);
        if (s.kind == WidthSpec::Pixels)
            fixed += s.amount;
        else if (s.kind == WidthSpec::Percent)
            fixed += available * s.amount / 100.0;
        else
            shares += s.amount;
        specs.push_back(s);
    }
    // When the fixed columns need more than the view has, nothing is left over and the share
    // columns get width 0.
    double rest = std::max(0.0, available - fixed);
    applyingWidths = true;
    QHeaderView* h = view->horizontalHeader();
    for (int i = 0; i < columns; ++i) {
        const WidthSpec& s = specs[size_t(i)];
        double w = s.kind == WidthSpec::Pixels    ? s.amount
                   : s.kind == WidthSpec::Percent ? available * s.amount / 100.0
                                                  : (shares > 0 ? rest * s.amount / shares : 0);
        // A section that the header does not have yet is passed over.
        if (i < h->count())
            h->resizeSection(i, std::max(0, int(w)));
    }
    applyingWidths = false;
}

// Brings the number of fields in line with the columns, or down to none while the row is hidden,
// and then puts each one under its column. Fields that remain keep their text; hiding the row
// deletes them and their text with them.
void FilterHeader::PlaceFields() {
    const int columns = mShown ? count() : 0;
    while (int(mFields.size()) > columns) {
        // Deleted later and not at once, because the field may be the one whose returnPressed
        // handler is running when the columns change or the row is hidden.
        if (QLineEdit* e = mFields.back().data())
            e->deleteLater();
        mFields.pop_back();
    }
    while (int(mFields.size()) < columns) {
        const int column = int(mFields.size());
        auto* e = new QLineEdit(viewport());
        e->setFrame(true);
        e->setPlaceholderText(QStringLiteral("Filter"));
        Listbox::Native* n = mNative;
        connect(e, &QLineEdit::returnPressed, this, [n, column] {
            if (n && n->owner)
                Guard::RunGuarded([&] { n->owner->Event_FilterAction(column); });
        });
        mFields.emplace_back(e);
    }
    const int h = FieldHeight();
    for (int i = 0; i < int(mFields.size()); ++i) {
        QLineEdit* e = mFields[size_t(i)].data();
        if (!e)
            continue;
        if (isSectionHidden(i) || sectionSize(i) <= 0) {
            e->hide();
            continue;
        }
        // Leaves a pixel free on each side. In a header 44 high with a strip of 24, a column at x
        // 100 and 80 wide gets its field at 101, 21 with a size of 78 by 22.
        e->setGeometry(sectionViewportPosition(i) + 1, height() - h + 1, sectionSize(i) - 2, h - 2);
        e->show();
    }
}

void Listbox::Native::ApplySortMark() {
    if (!view)
        return;
    QHeaderView* h = view->horizontalHeader();
    h->setSortIndicatorShown(sortDirection != 0 && sortColumn >= 0);
    h->setSortIndicator(sortDirection != 0 ? sortColumn : -1,
                        sortDirection < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Lists that select whole rows answer from the list's own selected row, the others from Qt's
// selection model. In the second case a row that has not been announced has no valid index and
// counts as not selected.
bool Listbox::Native::ShownSelected(int64_t row, int column) const {
    if (!cellSelection)
        return owner->Selected(row);
    return view->selectionModel()->isSelected(model->index(int(row), column));
}

// Takes the row over from Qt and raises Change only if it differs from the one known. With cell
// selection the cursor's row counts, so moving sideways within a row raises nothing; otherwise it
// is the selected row, or -1 for none.
void Listbox::Native::SelectionFromView() {
    if (syncingSelection)
        return;
    int64_t now = -1;
    if (cellSelection) {
        QModelIndex cur = view->selectionModel()->currentIndex();
        now = cur.isValid() ? cur.row() : -1;
    } else {
        QModelIndexList rows = view->selectionModel()->selectedRows();
        now = rows.isEmpty() ? -1 : rows.first().row();
    }
    if (now == owner->mSelected)
        return;
    owner->mSelected = now;
    Guard::RunGuarded([&] { owner->Event_Change(); });
}

// ------------------------------------------------------------------ Listbox

Listbox::Listbox()
    : Control(new ListView(nullptr)), mModel(std::make_unique<GridModel>()),
      mNative(std::make_unique<Native>()) {
    mNative->owner = this;
    auto* view = static_cast<ListView*>(NativeWidget());
    // The view was made before its bookkeeping existed; hand it over now.
    view->SetNative(mNative.get());
    mNative->view = view;
    mNative->header = new FilterHeader(mNative.get());
    view->setHorizontalHeader(mNative->header);
    mNative->model = new ListModel(mNative.get());
    mNative->model->setParent(view);
    mNative->delegate = new ListDelegate(mNative.get());
    mNative->delegate->setParent(view);
    // Qt creates the selection model in this call, so it has to come before the connections to
    // that model further down.
    view->setModel(mNative->model);
    view->setItemDelegate(mNative->delegate);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    // RowsToFill, ScrollPosition and SetScrollPosition depend on this mode, in which the vertical
    // scroll bar counts rows and not pixels.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QFont f(QtSupport::ToQ(Fonts::ResolveFamily("System")));
    f.setPixelSize(Fonts::PixelSize("System", 0));
    view->setFont(f);
    SetRowHeight(QFontMetrics(f).height() + 6);
    QHeaderView* h = view->horizontalHeader();
    h->setHighlightSections(false);
    h->setSectionsClickable(false);
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->setStretchLastSection(false);
    // Lets ApplyWidths shrink a column to nothing; the style's own minimum would keep it open.
    h->setMinimumSectionSize(0);
    h->hide();
    // A column the user drags becomes a fixed one: a "2*" column pulled to 130 pixels is stored as
    // "130" and no longer takes a share of the rest.
    QObject::connect(h, &QHeaderView::sectionResized, view, [this](int i, int, int size) {
        if (mNative->applyingWidths || i < 0 || i >= mNative->columns)
            return;
        mNative->widths[size_t(i)] = std::to_string(size);
    });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [this] { mNative->SelectionFromView(); });
    // With cell selection the cursor can move while the selection stays the same, so changes of
    // the current cell are followed as well. For whole rows the selection alone counts.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view, [this] {
        if (mNative->cellSelection)
            mNative->SelectionFromView();
    });
    QObject::connect(h, &QHeaderView::sectionClicked, view, [this](int i) {
        if (i < 0 || i >= mNative->columns)
            return;
        Guard::RunGuarded([&] { Event_HeadingClick(i); });
        // The header turns its indicator itself; the list's mark decides.
        mNative->ApplySortMark();
    });
}

Listbox::~Listbox() {
    // The view and its helpers go with the widget, which Control deletes;
    // they must not call back into a half-destroyed list.
    if (ListView* v = mNative->view) {
        // The constructor's connections to the selection model and the header have the view as
        // their receiver, so this drops the lambdas that hold a pointer to the list.
        v->selectionModel()->disconnect(v);
        v->horizontalHeader()->disconnect(v);
    }
}

int Listbox::ColumnCount() const {
    return mNative->columns;
}

void Listbox::SetColumnCount(int count) {
    count = std::max(0, count);
    int old = mNative->columns;
    if (count == old)
        return;
    // The edit may be in a column that is about to go. It ends while its cell still exists, and
    // its text is kept.
    EndEditing(true);
    if (count > old) {
        // New columns start with an empty heading, an empty width text, which means one share, and
        // the default alignment. The arrays grow between the two calls, so that they match the
        // count when Qt asks again.
        mNative->model->BeginInsertCols(old, count - 1);
        mNative->columns = count;
        mNative->headings.resize(size_t(count));
        mNative->widths.resize(size_t(count));
        mNative->alignments.resize(size_t(count), 0);
        mNative->model->EndInsertCols();
    } else {
        mNative->model->BeginRemoveCols(count, old - 1);
        mNative->columns = count;
        mNative->headings.resize(size_t(count));
        mNative->widths.resize(size_t(count));
        mNative->alignments.resize(size_t(count));
        Store().Truncate(size_t(count));
        mModel->TruncateColumns(size_t(count));
        mNative->model->EndRemoveCols();
    }
    mNative->ApplyWidths();
}

bool Listbox::HasHeading() const {
    // isHidden tells the header's own setting. Asking whether it is visible would also give no
    // while the window is not on screen.
    return !mNative->view->horizontalHeader()->isHidden();
}
void Listbox::SetHasHeading(bool v) {
    mNative->view->horizontalHeader()->setVisible(v);
}

std::string Listbox::Heading(int column) const {
    if (column < 0 || column >= mNative->columns)
        return {};
    return mNative->headings[size_t(column)];
}

void Listbox::SetHeading(int column, const std::string& text) {
    if (column < 0 || column >= mNative->columns)
        return;
    mNative->headings[size_t(column)] = text;
    mNative->model->HeadingsChanged();
}

std::string Listbox::ColumnWidth(int column) const {
    if (column < 0 || column >= mNative->columns)
        return {};
    return mNative->widths[size_t(column)];
}

void Listbox::SetColumnWidth(int column, const std::string& width) {
    if (column < 0 || column >= mNative->columns)
        return;
    // The text is stored as given and parsed each time widths are applied, so a percentage or a
    // share follows later changes of the view's size.
    mNative->widths[size_t(column)] = width;
    mNative->ApplyWidths();
}

std::string Listbox::ColumnWidths() const {
    return Text::Join(mNative->widths, ",");
}

void Listbox::SetColumnWidths(const std::string& widths) {
    std::vector<std::string> parts = Text::Split(widths, ",");
    // Columns without an entry get an empty text, which is one share: "100,2*" on three columns
    // gives 100 pixels, two shares and one share. Entries beyond the last column are dropped.
    for (int i = 0; i < mNative->columns; ++i)
        mNative->widths[size_t(i)] = i < int(parts.size()) ? Text::Trim(parts[size_t(i)]) : "";
    mNative->ApplyWidths();
}

int Listbox::ColumnPixelWidth(int column) const {
    if (column < 0 || column >= mNative->columns)
        return 0;
    // The width on screen, where ColumnWidth gives the stored text.
    return mNative->view->horizontalHeader()->sectionSize(column);
}

int Listbox::ColumnAlignment(int column) const {
    if (column < 0 || column >= mNative->columns)
        return 0;
    return mNative->alignments[size_t(column)];
}

void Listbox::SetColumnAlignment(int column, int alignment) {
    if (column < 0 || column >= mNative->columns)
        return;
    mNative->alignments[size_t(column)] = alignment;
    mNative->view->viewport()->update();
}

bool Listbox::ColumnsResizable() const {
    return mNative->resizable;
}
void Listbox::SetColumnsResizable(bool v) {
    mNative->resizable = v;
    mNative->view->horizontalHeader()->setSectionResizeMode(v ? QHeaderView::Interactive
                                                              : QHeaderView::Fixed);
}

// Counts the store's rows, so rows the view has not heard of yet are included.
int64_t Listbox::RowCount() const {
    return int64_t(Store().Size());
}

// The row can be read through Cell as soon as this returns; the view hears of it at the next
// flush.
void Listbox::AddRow(const std::vector<std::string>& texts) {
    Store().Append(texts, size_t(mNative->columns));
    mLastIndex = int64_t(Store().Size()) - 1;
    mNative->QueueFlush();
}

void Listbox::RemoveRow(int64_t row) {
    if (row < 0 || row >= RowCount())
        return;
    // The edit ends before the row numbers shift. The flush follows because Qt can be told to
    // remove only a row that it knows of.
    EndEditing(true);
    mNative->Flush();
    bool dropped = row == mSelected;
    // Qt adjusts its own selection while the row goes. The flag keeps that from raising Change
    // before the list has settled its own number.
    mNative->syncingSelection = true;
    mNative->model->BeginRemove(int(row), int(row));
    Store().Remove(size_t(row));
    mNative->announced = RowCount();
    mNative->model->EndRemove();
    mNative->syncingSelection = false;
    if (mLastIndex >= RowCount())
        mLastIndex = RowCount() - 1;
    if (dropped) {
        // The number is set before Qt's selection is cleared, so in a list of whole rows the
        // selection handler finds nothing new and Change is raised once, by the call below.
        mSelected = -1;
        mNative->view->selectionModel()->clearSelection();
        Event_Change();
    } else if (mSelected > row) {
        // The same row stays selected under a lower number, so no Change is raised: with row 5
        // selected, removing row 2 makes it row 4.
        --mSelected;
    }
}

void Listbox::DeleteAllRows() {
    // The edited text is dropped and not kept, since its row goes away with the others.
    EndEditing(false);
    mNative->syncingSelection = true;
    // A reset replaces the removal of single rows, so Qt does its work once for the whole list.
    // Change follows only if a row was selected.
    mNative->model->BeginReset();
    Store().Clear();
    mNative->announced = 0;
    mNative->model->EndReset();
    mNative->syncingSelection = false;
    mLastIndex = -1;
    if (mSelected != -1) {
        mSelected = -1;
        Event_Change();
    }
}

std::string Listbox::Cell(int64_t row, int column) const {
    if (row < 0 || row >= RowCount())
        return {};
    return std::string(Store().Text(size_t(row), column));
}

// Gives a view where Cell gives a copy. It owns nothing, so copy the text if it has to last beyond
// the next change to the list.
std::string_view Listbox::CellView(int64_t row, int column) const {
    if (row < 0 || row >= RowCount())
        return {};
    return Store().Text(size_t(row), column);
}

void Listbox::SetCell(int64_t row, int column, const std::string& text) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= mNative->columns)
        return;
    Store().SetText(size_t(row), column, text);
    // A row not announced yet has no Qt index. It needs no signal, because the view will read its
    // present text once the row is flushed.
    if (row < mNative->announced)
        mNative->model->CellChanged(int(row), column);
}

// Gives one text per column. For a row out of range these are all empty, as Cell returns an empty
// text then.
std::vector<std::string> Listbox::RowTexts(int64_t row) const {
    std::vector<std::string> out;
    for (int c = 0; c < mNative->columns; ++c)
        out.push_back(Cell(row, c));
    return out;
}

// An integer tag comes back as a 64-bit value, even when it was set from a 32-bit one. A row out
// of range, a row without a tag and a row with any other kind of tag give an empty Variant.
Variant Listbox::RowTag(int64_t row) const {
    if (row < 0 || row >= RowCount())
        return {};
    switch (Store().Kind(size_t(row))) {
    case RowStore::IntegerTag:
        return Variant(static_cast<long long>(Store().IntegerValue(size_t(row))));
    case RowStore::ObjectTag: {
        const Variant* tag = Store().ObjectValue(size_t(row));
        return tag ? *tag : Variant();
    }
    default:
        return {};
    }
}

void Listbox::SetRowTag(int64_t row, const Variant& tag) {
    // Integers take the store's integer kind and need no Variant kept for the row. The range check
    // for them is in SetRowIntegerTag.
    if (tag.GetType() == Variant::Type::Int64 || tag.GetType() == Variant::Type::Int32) {
        SetRowIntegerTag(row, tag.Int64Value());
        return;
    }
    if (row < 0 || row >= RowCount())
        return;
    if (tag.IsNil())
        Store().SetTag(size_t(row), RowStore::NoTag);
    else
        Store().SetObject(size_t(row), tag);
}

void Listbox::SetRowIntegerTag(int64_t row, int64_t tag) {
    if (row < 0 || row >= RowCount())
        return;
    Store().SetTag(size_t(row), RowStore::IntegerTag, tag);
}

bool Listbox::HasRowTag(int64_t row) const {
    // A mark (a pending row's key, GridModel) is no tag: RowTag gives none.
    if (row < 0 || row >= RowCount())
        return false;
    const RowStore::TagKind kind = Store().Kind(size_t(row));
    return kind != RowStore::NoTag && kind != RowStore::MarkTag;
}

Variant Listbox::CellTag(int64_t row, int column) {
    if (row < 0 || row >= RowCount())
        return {};
    return Store().CellTag(size_t(row), column);
}

void Listbox::SetCellTag(int64_t row, int column, const Variant& tag) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= mNative->columns)
        return;
    Store().SetCellTag(size_t(row), column, tag);
}

void Listbox::SetListIndex(int64_t row) {
    // A row out of range means no selection and not an error.
    if (row < -1 || row >= RowCount())
        row = -1;
    if (row == mSelected)
        return;
    mNative->Flush();
    // The list's number is set first and Qt's selection follows under the flag, so Change is
    // raised once, at the end, when both agree. CursorColumn is -1 without a cursor, and column 0
    // is used then.
    mSelected = row;
    mNative->syncingSelection = true;
    QItemSelectionModel* sm = mNative->view->selectionModel();
    if (row < 0) {
        sm->clearSelection();
    } else {
        if (mNative->cellSelection) {
            // The whole row, the cursor staying in its column.
            QModelIndex i = mNative->model->index(int(row), std::max(0, CursorColumn()));
            sm->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
            sm->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            QModelIndex i = mNative->model->index(int(row), 0);
            sm->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
    mNative->syncingSelection = false;
    mNative->view->viewport()->update();
    Event_Change();
}

int64_t Listbox::ScrollPosition() const {
    return mNative->view->verticalScrollBar()->value();
}

void Listbox::SetScrollPosition(int64_t row) {
    // The scroll bar's range covers the announced rows, and only after a new layout. Without these
    // two steps a row added just now would lie beyond the range, and Qt would cut the value back
    // to the old end.
    mNative->Flush();
    mNative->view->Relayout();
    mNative->view->verticalScrollBar()->setValue(int(row));
}

int Listbox::RowHeight() const {
    return mNative->rowHeight;
}

void Listbox::SetRowHeight(int pixels) {
    // Zero and negative heights become one pixel.
    mNative->rowHeight = std::max(1, pixels);
    QHeaderView* v = mNative->view->verticalHeader();
    v->setMinimumSectionSize(1);
    v->setDefaultSectionSize(mNative->rowHeight);
}

void Listbox::EditCell(int64_t row, int column) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= mNative->columns)
        return;
    // An open edit ends first, as there is one editor at a time, and its CellAction event is
    // raised before the new edit starts. The flush gives the row a valid index, and scrolling
    // brings the cell into view before the editor is placed over it.
    EndEditing(true);
    mNative->Flush();
    QModelIndex i = mNative->model->index(int(row), column);
    mNative->view->scrollTo(i);
    mNative->view->edit(i);
    ListDelegate* d = mNative->delegate;
    // edit() creates and fills the editor before it returns, so the options have been used by now.
    // Clearing them keeps the text, read-only state and placeholder given by EditCellShowing from
    // reaching the next editor.
    d->nextHasText = false;
    d->nextText.clear();
    d->nextReadOnly = false;
    d->nextPlaceholder.clear();
    // No editor exists if Qt did not open one, so the pointer is tested before it gets the focus.
    if (QLineEdit* e = mNative->delegate->editor.data()) {
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
    }
}

void Listbox::EditCellShowing(int64_t row, int column, const std::string& text, bool readOnly,
                              const std::string& placeholder) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= mNative->columns)
        return;
    // The open edit ends first, with its own options.
    EndEditing(true);
    // The options are set only after the earlier edit has ended, because its CellAction handler
    // may call EditCell, which would use and clear them. EditCell then finds no open edit, and
    // they last until its own call to edit().
    ListDelegate* d = mNative->delegate;
    d->nextHasText = true;
    d->nextText = QtSupport::ToQ(text);
    d->nextReadOnly = readOnly;
    d->nextPlaceholder = QtSupport::ToQ(placeholder);
    EditCell(row, column);
}

bool Listbox::IsEditorReadOnly() const {
    QLineEdit* e = mNative->delegate->editor.data();
    return e && e->isReadOnly();
}

// Stays as it is until the next edit ends. End sets it before raising CellAction, so that event's
// handler can ask here whether the cell was changed.
bool Listbox::EditChangedCell() const {
    return mNative->delegate->lastChanged;
}

bool Listbox::IsEditing() const {
    return mNative->delegate->editor.data() != nullptr;
}
QWidget* Listbox::NativeCellEditor() const {
    return mNative->delegate->editor.data();
}
int64_t Listbox::EditingRow() const {
    return IsEditing() ? mNative->delegate->row : -1;
}
int Listbox::EditingColumn() const {
    return IsEditing() ? mNative->delegate->column : -1;
}

void Listbox::EndEditing(bool keep) {
    mNative->delegate->End(keep);
}

// The position is relative to the whole view, headings included, since the viewport starts below
// them. All four values are 0 for a cell that does not exist.
void Listbox::CellBounds(int64_t row, int column, int& x, int& y, int& width, int& height) const {
    x = y = width = height = 0;
    if (row < 0 || row >= RowCount() || column < 0 || column >= mNative->columns)
        return;
    mNative->Flush();
    QRect r = mNative->view->visualRect(mNative->model->index(int(row), column));
    if (!r.isValid())
        return;
    QPoint p = mNative->view->viewport()->mapTo(mNative->view, r.topLeft());
    x = p.x();
    y = p.y();
    width = r.width();
    height = r.height();
}

size_t Listbox::MemoryUsed() const {
    return Store().MemoryUsed();
}

RowStore& Listbox::Store() const {
    return mModel->Rows();
}

void Listbox::AddStyledRow(const std::vector<std::string>& texts,
                           const std::vector<uint8_t>& styles,
                           const std::vector<std::string>& exact) {
    std::vector<StyledCell> cells(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        cells[i].text = texts[i];
        // Only the low seven bits of a style are kept: 0x83 becomes 0x03. The lists may be shorter
        // than the texts; a missing style counts as 0, and a missing exact text is marked as
        // absent, which is not the same as an empty one.
        cells[i].style = i < styles.size() ? uint8_t(styles[i] & 0x7F) : 0;
        cells[i].hasExact = i < exact.size();
        if (cells[i].hasExact)
            cells[i].exact = exact[i];
    }
    AddStyledCells(cells.data(), cells.size());
}

void Listbox::AddStyledCells(const StyledCell* cells, size_t count) {
    AddCells(cells, count, RowStore::NoTag, 0);
}

void Listbox::AddStyledCells(const StyledCell* cells, size_t count, int64_t tag) {
    AddCells(cells, count, RowStore::IntegerTag, tag);
}

void Listbox::AddCells(const StyledCell* cells, size_t count, int tagKind, int64_t tag) {
    Store().AppendCells(cells, count, size_t(mNative->columns), RowStore::TagKind(tagKind), tag);
    mLastIndex = int64_t(Store().Size()) - 1;
    mNative->QueueFlush();
}

uint8_t Listbox::CellStyle(int64_t row, int column) const {
    if (row < 0 || row >= RowCount())
        return StylePlain;
    return Store().Style(size_t(row), column, nullptr);
}

std::string_view Listbox::CellExactView(int64_t row, int column) const {
    if (row < 0 || row >= RowCount())
        return {};
    std::string_view exact;
    Store().Style(size_t(row), column, &exact);
    // A null pointer means that the cell has no exact text of its own, and the shown text serves.
    // An exact text that is empty but present is returned as it is, which is why the test is on
    // the pointer and not on the length.
    if (exact.data())
        return exact;
    return CellView(row, column);
}

void Listbox::SetStyledCell(int64_t row, int column, const std::string& text, uint8_t style,
                            const std::string& exact) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= mNative->columns)
        return;
    style &= 0x7F;
    // An exact text equal to the shown one need not be stored, as CellExactView falls back to the
    // shown text. A BLOB keeps its exact text even when the two are equal.
    const bool keep = exact != text || style == StyleBlob;
    Store().SetStyled(size_t(row), column, text, style, keep ? &exact : nullptr);
    if (row < mNative->announced)
        mNative->model->CellChanged(int(row), column);
}

// The rows keep their numbers but have other contents, so a selection by number would point to
// different rows. It is dropped, and Change is raised once if a row was selected. The callers
// flush first, so the announced count covers all rows.
void Listbox::AfterReorder() {
    mNative->syncingSelection = true;
    mNative->view->selectionModel()->clear();
    mNative->syncingSelection = false;
    // As many rows as before, each with other contents: the view repaints,
    // with no per-row work as a reset of the model would do.
    if (mNative->announced > 0)
        mNative->model->AllChanged();
    if (mSelected != -1) {
        mSelected = -1;
        Event_Change();
    }
}

void Listbox::ReorderRows(const std::vector<int64_t>& order) {
    RowStore::Order made;
    // The order is made before anything is touched, so one that MakeOrder refuses leaves the rows
    // and an open edit as they were.
    if (!Store().MakeOrder(order, false, made))
        return;
    EndEditing(true);
    mNative->Flush();
    Store().TakeOrder(made, order);
    AfterReorder();
}

// The same as ReorderRows for a list that may change while the order is being made. The change
// count is read before and compared twice afterwards: once for changes made during the work, and
// once after the open edit has ended, as keeping its text can change a row. If the count moved,
// the order is thrown away and made again; false means that MakeOrder refused it.
bool Listbox::ReorderRowsYielding(const std::vector<int64_t>& order) {
    for (;;) {
        const uint64_t changes = Store().Changes();
        RowStore::Order made;
        if (!Store().MakeOrder(order, true, made))
            return false;
        if (changes != Store().Changes())
            continue; // the rows changed at a yield: made again from them
        EndEditing(true);
        if (changes != Store().Changes())
            continue; // the edit that ended changed a row
        mNative->Flush();
        Store().TakeOrder(made, order);
        AfterReorder();
        return true;
    }
}

// Pairs Keep with Release for the length of a scope, also when an exception ends it. It holds a
// plain pointer to the list's store, so the list has to outlive it.
Listbox::TextsKept::TextsKept(Listbox& list) : mStore(&list.Store()) {
    mStore->Keep();
}

Listbox::TextsKept::~TextsKept() {
    mStore->Release();
}

uint64_t Listbox::ChangeCount() const {
    return Store().Changes();
}

bool Listbox::CellSelection() const {
    return mNative->cellSelection;
}

void Listbox::SetCellSelection(bool v) {
    // The flag and Qt's two settings change together, because ShownSelected, SelectedRows and the
    // key handling choose their source by the flag. Cell selection allows blocks; otherwise one
    // whole row is selected at a time.
    mNative->cellSelection = v;
    mNative->view->setSelectionBehavior(v ? QAbstractItemView::SelectItems
                                          : QAbstractItemView::SelectRows);
    mNative->view->setSelectionMode(v ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);
}

int Listbox::CursorColumn() const {
    QModelIndex cur = mNative->view->selectionModel()->currentIndex();
    return cur.isValid() ? cur.column() : -1;
}

// Unlike SetListIndex this does not set the syncing flag: SelectionFromView takes the new row over
// from Qt and raises Change if it differs. An edit that is open is not ended here.
void Listbox::SetCursor(int64_t row, int column) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= mNative->columns)
        return;
    mNative->Flush();
    QModelIndex i = mNative->model->index(int(row), column);
    mNative->view->selectionModel()->setCurrentIndex(i, mNative->cellSelection
                                                            ? QItemSelectionModel::ClearAndSelect
                                                            : QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
    mNative->view->scrollTo(i);
    mNative->view->viewport()->update();
}

bool Listbox::IsCellSelected(int64_t row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= mNative->columns)
        return false;
    mNative->Flush();
    return mNative->ShownSelected(row, column);
}

std::vector<int64_t> Listbox::SelectedRows() const {
    std::vector<int64_t> out;
    if (!mNative->cellSelection) {
        if (mSelected >= 0)
            out.push_back(mSelected);
        return out;
    }
    // A selection is a list of ranges that can share rows, so the numbers are collected, sorted
    // and made unique: ranges over rows 3 to 5 and 4 to 6 give 3, 4, 5 and 6.
    for (const QItemSelectionRange& r : mNative->view->selectionModel()->selection())
        for (int i = r.top(); i <= r.bottom(); ++i)
            out.push_back(i);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The counterpart of SelectedRows. In a list of whole rows a selected row counts as all columns,
// and no selection gives an empty result.
std::vector<int> Listbox::SelectedColumns() const {
    std::vector<int> out;
    if (!mNative->cellSelection) {
        if (mSelected >= 0)
            for (int c = 0; c < mNative->columns; ++c)
                out.push_back(c);
        return out;
    }
    for (const QItemSelectionRange& r : mNative->view->selectionModel()->selection())
        for (int i = r.left(); i <= r.right(); ++i)
            out.push_back(i);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void Listbox::SelectBlock(int64_t row1, int column1, int64_t row2, int column2, bool extend) {
    if (!mNative->cellSelection)
        return;
    const int64_t last = RowCount() - 1;
    const int lastColumn = mNative->columns - 1;
    if (last < 0 || lastColumn < 0)
        return;
    // Corners outside the grid are pulled to its edge: with ten rows, row 99 becomes row 9. The
    // empty grid was turned away above, as clamping needs an upper limit that is not below 0.
    auto clampRow = [&](int64_t r) { return int(std::clamp<int64_t>(r, 0, last)); };
    auto clampColumn = [&](int c) { return std::clamp(c, 0, lastColumn); };
    mNative->Flush();
    QItemSelection block(mNative->model->index(clampRow(row1), clampColumn(column1)),
                         mNative->model->index(clampRow(row2), clampColumn(column2)));
    QItemSelectionModel* sm = mNative->view->selectionModel();
    // The second corner becomes the cursor cell. NoUpdate moves the cursor without touching the
    // selection, so that with extend the earlier blocks survive and the new one is added to them.
    sm->setCurrentIndex(mNative->model->index(clampRow(row2), clampColumn(column2)),
                        QItemSelectionModel::NoUpdate);
    sm->select(block, extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
    mNative->view->viewport()->update();
}

// The header's height changes with the strip, so the view is laid out again before the fields are
// placed a second time: their position is worked out from the header's height.
void Listbox::SetFilterRow(bool shown) {
    mNative->header->SetShown(shown);
    mNative->view->Relayout();
    mNative->header->PlaceFields();
}

bool Listbox::HasFilterRow() const {
    return mNative->header->Shown();
}

// An empty result can mean a blank field, a column out of range or a hidden filter row.
std::string Listbox::FilterText(int column) const {
    QLineEdit* e = mNative->header->Field(column);
    return e ? QtSupport::FromQ(e->text()) : std::string();
}

void Listbox::SetFilterText(int column, const std::string& text) {
    if (QLineEdit* e = mNative->header->Field(column))
        e->setText(QtSupport::ToQ(text));
}

QWidget* Listbox::NativeFilterField(int column) const {
    return mNative->header->Field(column);
}

void Listbox::SetHeadingsClickable(bool v) {
    mNative->view->horizontalHeader()->setSectionsClickable(v);
}

// Only draws the mark in the heading; no row is moved. The direction is reduced to its sign, so 5
// is stored as 1, and a negative column clears the mark.
void Listbox::SetSortMark(int column, int direction) {
    mNative->sortColumn = column;
    mNative->sortDirection = column < 0 ? 0 : (direction > 0 ? 1 : direction < 0 ? -1 : 0);
    mNative->ApplySortMark();
}

int Listbox::SortMarkColumn() const {
    return mNative->sortDirection != 0 ? mNative->sortColumn : -1;
}

int Listbox::SortMarkDirection() const {
    return mNative->sortDirection;
}

// Relative to the whole view, as in CellBounds. The height is that of the entire header, so it
// includes the filter fields while they are shown. All four values are 0 while the headings are
// hidden.
void Listbox::HeadingBounds(int column, int& x, int& y, int& width, int& height) const {
    x = y = width = height = 0;
    QHeaderView* h = mNative->view->horizontalHeader();
    if (column < 0 || column >= mNative->columns || h->isHidden())
        return;
    QPoint p = h->mapTo(mNative->view, QPoint(h->sectionViewportPosition(column), 0));
    x = p.x();
    y = p.y();
    width = h->sectionSize(column);
    height = h->height();
}

Color Listbox::MissingValueColor() {
    return ColorScheme::Current().nullText;
}

Color Listbox::HighlightColor() {
    return ColorScheme::Current().gridSelection;
}
Color Listbox::HighlightTextColor() {
    return ColorScheme::Current().gridSelectedText;
}

// The order of a block's entries matters here: ColumnWidths and InitialValue fill only the columns
// that exist at that moment, so ColumnCount has to stand before them. Names the list does not
// handle go to the font settings and then to the base class, whose answer is returned.
bool Listbox::ApplySetting(const std::string& name, const Layout::Value& value) {
    auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
    if (is("ColumnCount"))
        SetColumnCount(int(Layout::AsInt(value)));
    else if (is("ColumnWidths"))
        SetColumnWidths(Layout::AsString(value));
    else if (is("HasHeading"))
        SetHasHeading(Layout::AsBool(value));
    else if (is("InitialValue")) {
        // The value is read as headings separated by tabs: "Name\tType" sets columns 0 and 1.
        // Parts beyond the last column are dropped.
        std::vector<std::string> parts = Text::Split(Layout::AsString(value), "\t");
        for (int i = 0; i < int(parts.size()) && i < ColumnCount(); ++i)
            SetHeading(i, parts[size_t(i)]);
    } else if (is("ColumnsResizable"))
        SetColumnsResizable(Layout::AsBool(value));
    else if (is("DefaultRowHeight")) {
        int64_t h = Layout::AsInt(value);
        // Zero or less leaves the height that was worked out from the font.
        if (h > 0)
            SetRowHeight(int(h));
    } else if (is("ScrollBarHorizontal"))
        mNative->view->setHorizontalScrollBarPolicy(Layout::AsBool(value) ? Qt::ScrollBarAsNeeded
                                                                          : Qt::ScrollBarAlwaysOff);
    else if (is("ScrollBarVertical"))
        mNative->view->setVerticalScrollBarPolicy(Layout::AsBool(value) ? Qt::ScrollBarAsNeeded
                                                                        : Qt::ScrollBarAlwaysOff);
    else if (is("Border"))
        mNative->view->setFrameShape(Layout::AsBool(value) ? QFrame::StyledPanel : QFrame::NoFrame);
    else if (is("RequiresSelection") || is("GridLinesHorizontal") || is("GridLinesVertical") ||
             is("SelectionType") || is("EnableDrag") || is("EnableDragReorder") ||
             is("Hierarchical") || is("SortedColumn") || is("UseFocusRing") ||
             is("AutoHideScrollbars"))
        return true; // single selection, no dragging, no sorting: nothing to change
    else if (ControlFont::Apply(NativeWidget(), name, value))
        return true;
    else
        return Control::ApplySetting(name, value);
    return true;
}

bool Listbox::DrawnSelected(int64_t row, int column) const {
    return mNative->ShownSelected(row, column);
}
