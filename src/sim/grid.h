// Grid<T>: a rows x columns table in one flat array, for the per-star-per-type world arrays.
#pragma once
#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

template <typename T>
class Grid {
  public:
    Grid() = default;
    Grid(int rows, int cols, const T& value = T{}) { resize(rows, cols, value); }

    // Drops every value: the grid holds rows x cols copies of value afterwards.
    void resize(int rows, int cols, const T& value = T{}) {
        rows_ = rows > 0 ? rows : 0;
        cols_ = cols > 0 ? cols : 0;
        cells_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(cols_), Cell{value});
    }
    // Grows to at least rows x cols, keeping every cell that was there; new cells are T{}.
    void growKeep(int rows, int cols) {
        if (rows_ >= rows && cols_ >= cols) return;
        Grid bigger(rows > rows_ ? rows : rows_, cols > cols_ ? cols : cols_, T{});
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c) bigger.at(r, c) = at(r, c);
        *this = std::move(bigger);
    }
    // Room for `rows` rows without moving the cells; an empty grid takes `cols` columns. For
    // a large grid built a few rows at a time (appendRows) between budget tests.
    void reserveRows(int rows, int cols) {
        if (rows_ == 0) cols_ = cols > 0 ? cols : 0;
        if (rows > 0) cells_.reserve(static_cast<size_t>(rows) * static_cast<size_t>(cols_));
    }
    // Adds `n` rows of `value` at the end.
    void appendRows(int n, const T& value = T{}) {
        if (n <= 0) return;
        cells_.resize(cells_.size() + static_cast<size_t>(n) * static_cast<size_t>(cols_),
                      Cell{value});
        rows_ += n;
    }
    void fill(const T& value) {
        for (Cell& c : cells_) c.v = value;
    }
    // Clears one row (for example one star's ship counts).
    void fillRow(int row, const T& value) {
        if (row < 0 || row >= rows_) return;
        for (int c = 0; c < cols_; ++c) at(row, c) = value;
    }

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    bool inRange(int row, int col) const {
        return row >= 0 && row < rows_ && col >= 0 && col < cols_;
    }

    T& operator()(int row, int col) { return at(row, col); }
    const T& operator()(int row, int col) const { return at(row, col); }

    // The value, or fallback when the cell lies outside the grid.
    T get(int row, int col, const T& fallback = T{}) const {
        return inRange(row, col) ? at(row, col) : fallback;
    }

    bool operator==(const Grid& o) const {
        if (rows_ != o.rows_ || cols_ != o.cols_) return false;
        for (size_t i = 0; i < cells_.size(); ++i)
            if (!(cells_[i].v == o.cells_[i].v)) return false;
        return true;
    }

  private:
    // A wrapper, so that Grid<bool> hands out real bool references (no vector<bool> proxy).
    struct Cell {
        T v;
    };
    T& at(int row, int col) {
        assert(inRange(row, col));
        return cells_[static_cast<size_t>(row) * static_cast<size_t>(cols_) + col].v;
    }
    const T& at(int row, int col) const {
        assert(inRange(row, col));
        return cells_[static_cast<size_t>(row) * static_cast<size_t>(cols_) + col].v;
    }

    int rows_ = 0;
    int cols_ = 0;
    std::vector<Cell> cells_;
};
