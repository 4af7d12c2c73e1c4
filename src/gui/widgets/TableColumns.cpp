#include "gui/widgets/TableColumns.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

namespace sonnelo {

namespace {

constexpr int kRowsMeasured = 500;  // enough for any listing; a longer one costs no time

// Sizes the columns of one table (see fitColumnsToWidth) until the user sizes one.
class ColumnFitter : public QObject {
public:
    ColumnFitter(QTableView& table, std::vector<int> nameColumns, std::vector<int> yieldingColumns)
        : QObject(&table)
        , m_table(table)
        , m_nameColumns(std::move(nameColumns))
        , m_yieldingColumns(std::move(yieldingColumns))
    {
        QHeaderView* header = table.horizontalHeader();
        // Kept here: the filter still sees the viewports' events while the table is being
        // destroyed, when it is no longer a QTableView to ask.
        m_pHeaderViewport = header->viewport();
        m_pTableViewport = table.viewport();
        m_pHeaderViewport->installEventFilter(this);
        m_pTableViewport->installEventFilter(this);
        connect(header, &QHeaderView::sectionResized, this, [this] {
            // A drag or a double click on a handle: the widths are the user's from now on.
            if (!m_fittingFlg && m_headerPressedFlg)
                m_userSizedFlg = true;
        });
        if (QAbstractItemModel* model = table.model()) {
            const auto contentChanged = [this] {
                m_measuredFlg = false;
                schedule();
            };
            connect(model, &QAbstractItemModel::rowsInserted, this, contentChanged);
            connect(model, &QAbstractItemModel::rowsRemoved, this, contentChanged);
            connect(model, &QAbstractItemModel::modelReset, this, contentChanged);
            // A cell's text changes often (the levels of a file as each is measured): only
            // its rows are measured again.
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                        m_nChangedFirst = std::min(m_nChangedFirst, topLeft.row());
                        m_nChangedLast = std::max(m_nChangedLast, bottomRight.row());
                        schedule();
                    });
            connect(model, &QAbstractItemModel::layoutChanged, this, contentChanged);
            connect(model, &QAbstractItemModel::columnsInserted, this, contentChanged);
            connect(model, &QAbstractItemModel::columnsRemoved, this, contentChanged);
        }
        schedule();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_pHeaderViewport) {
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
                m_headerPressedFlg = true;
            else if (event->type() == QEvent::MouseButtonRelease)
                m_headerPressedFlg = false;
        } else if (watched == m_pTableViewport && event->type() == QEvent::Resize) {
            schedule();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void schedule()
    {
        if (m_scheduledFlg || m_userSizedFlg)
            return;
        m_scheduledFlg = true;
        // Once per turn of the event loop, after every row of a listing has arrived.
        QTimer::singleShot(0, this, [this] {
            m_scheduledFlg = false;
            fit();
        });
    }

    static bool isIn(const std::vector<int>& columns, int column)
    {
        return std::find(columns.begin(), columns.end(), column) != columns.end();
    }

    // The widths of the cells of row r.
    std::vector<int> measureRow(int r) const
    {
        const QAbstractItemModel* model = m_table.model();
        const int grid = m_table.showGrid() ? 1 : 0;
        std::vector<int> cells(static_cast<std::size_t>(m_table.horizontalHeader()->count()), 0);
        for (std::size_t c = 0; c < cells.size(); ++c)
            cells[c] = m_table.sizeHintForIndex(model->index(r, static_cast<int>(c))).width() + grid;
        return cells;
    }

    void measure()
    {
        const QAbstractItemModel* model = m_table.model();
        const int rows = model ? std::min(model->rowCount(), kRowsMeasured) : 0;
        m_cells.clear();
        for (int r = 0; r < rows; ++r)
            m_cells.push_back(measureRow(r));
        m_measuredFlg = true;
        sumUp();
    }

    // The rows a change of their cells named, once the whole table has been measured.
    void measureChangedRows()
    {
        const int last = std::min(m_nChangedLast, static_cast<int>(m_cells.size()) - 1);
        for (int r = std::max(m_nChangedFirst, 0); r <= last; ++r)
            m_cells[static_cast<std::size_t>(r)] = measureRow(r);
        sumUp();
    }

    void sumUp()
    {
        const QHeaderView* header = m_table.horizontalHeader();
        const int columns = header->count();
        m_wanted.assign(static_cast<std::size_t>(columns), 0);
        m_title.assign(static_cast<std::size_t>(columns), 0);
        m_content.assign(static_cast<std::size_t>(columns), 0);
        for (int c = 0; c < columns; ++c) {
            const auto column = static_cast<std::size_t>(c);
            const int title = header->sectionSizeHint(c);
            int content = 0;
            for (const std::vector<int>& row : m_cells)
                content = std::max(content, column < row.size() ? row[column] : 0);
            m_content[column] = content;
            m_wanted[column] = std::max(title, content);
            m_title[column] = std::min(title, m_wanted[column]);
        }
    }

    void fit()
    {
        if (m_userSizedFlg)
            return;
        if (!m_measuredFlg)
            measure();
        else if (m_nChangedFirst <= m_nChangedLast)
            measureChangedRows();
        m_nChangedFirst = std::numeric_limits<int>::max();
        m_nChangedLast = -1;
        QHeaderView* header = m_table.horizontalHeader();
        const int columns = std::min(header->count(), static_cast<int>(m_wanted.size()));
        std::vector<int> width(m_wanted.begin(), m_wanted.begin() + columns);
        int total = 0;
        for (int c = 0; c < columns; ++c)
            total += header->isSectionHidden(c) ? 0 : width[static_cast<std::size_t>(c)];

        // Too wide: the other columns give way first, from the right, down to their
        // titles; then the yielding ones further (their texts are said elsewhere); then
        // the others down to their texts (a title may be cut, the cells are read); then
        // the names down to their titles; in a very narrow table, all further.
        std::vector<int> others;
        std::vector<int> yielding;
        std::vector<int> names;
        for (int visual = header->count() - 1; visual >= 0; --visual) {
            const int c = header->logicalIndex(visual);
            if (c < 0 || c >= columns || header->isSectionHidden(c))
                continue;
            (isIn(m_nameColumns, c) ? names : others).push_back(c);
            if (isIn(m_yieldingColumns, c) && !isIn(m_nameColumns, c))
                yielding.push_back(c);
        }
        std::vector<int> all = others;
        all.insert(all.end(), names.begin(), names.end());
        const auto at = [](const std::vector<int>& v, int c) { return v[static_cast<std::size_t>(c)]; };
        // The header makes no section narrower than its minimum.
        const int least = header->minimumSectionSize();
        const auto narrowest = [least](int) { return least; };
        const auto title = [this, &at](int c) { return at(m_title, c); };
        const auto text = [this, &at, least](int c) {
            return std::max(std::min(at(m_title, c), at(m_content, c)), least);
        };
        const struct {
            const std::vector<int>* columns;
            std::function<int(int)> floor;
        } steps[] = {
            {&others, title}, {&yielding, narrowest}, {&others, text}, {&names, title}, {&all, narrowest}};
        const int available = m_table.viewport()->width();
        for (const auto& step : steps) {
            for (int c : *step.columns) {
                if (total <= available)
                    break;
                int& w = width[static_cast<std::size_t>(c)];
                const int cut = std::min(w - std::min(w, step.floor(c)), total - available);
                w -= cut;
                total -= cut;
            }
        }

        m_fittingFlg = true;
        for (int c = 0; c < columns; ++c)
            header->resizeSection(c, width[static_cast<std::size_t>(c)]);
        m_fittingFlg = false;
    }

    QTableView& m_table;
    QObject* m_pHeaderViewport = nullptr;
    QObject* m_pTableViewport = nullptr;
    std::vector<int> m_nameColumns;
    std::vector<int> m_yieldingColumns;
    std::vector<int> m_wanted;              // per column: its title or its widest text, whichever is wider
    std::vector<int> m_title;               // per column: its title (or less, when its text is narrower)
    std::vector<int> m_content;             // per column: its widest text
    std::vector<std::vector<int>> m_cells;  // per measured row, per column: its text's width
    // The rows whose cells changed since the last fit (first > last: none).
    int m_nChangedFirst = std::numeric_limits<int>::max();
    int m_nChangedLast = -1;
    bool m_measuredFlg = false;
    bool m_scheduledFlg = false;
    bool m_fittingFlg = false;
    bool m_headerPressedFlg = false;
    bool m_userSizedFlg = false;
};

// The view's elision, but at the end of the text.
class RightElidingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideRight;
    }
};

}  // namespace

void fitColumnsToWidth(QTableView& table, std::initializer_list<int> nameColumns,
                       std::initializer_list<int> yieldingColumns)
{
    QHeaderView* header = table.horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);      // what is left goes to the last column
    table.setTextElideMode(Qt::ElideMiddle);  // both ends of a file name or path say most
    new ColumnFitter(table, std::vector<int>(nameColumns), std::vector<int>(yieldingColumns));
}

void elideColumnAtTheRight(QTableView& table, int column)
{
    table.setItemDelegateForColumn(column, new RightElidingDelegate(&table));
}

}  // namespace sonnelo
