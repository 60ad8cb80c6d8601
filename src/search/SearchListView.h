#pragma once
// What the online search asks of the result list (control 1007). src/ui/search implements it.

namespace blockdock {

class SearchListView {
public:
    virtual ~SearchListView() = default;

    // Forgets every row and its preview, and shows n rows from the top.
    virtual void setRowCount(int n) = 0;
    virtual void redrawRow(int row) = 0;
    // The row's file has changed: its preview is made again at the next paint.
    virtual void refreshPreview(int row) = 0;
    // Some of the row lies in the list's visible area.
    virtual bool isRowVisible(int row) const = 0;
};

} // namespace blockdock
