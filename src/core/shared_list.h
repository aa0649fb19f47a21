#pragma once

#include <QList>

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <memory>

namespace hv {

/// An immutable list for state values that only ever grow at one end (a run's log, a
/// meeting's transcript). Copies share one buffer; `appended` adds to that buffer in place
/// when the list is its newest view, so a chain of appends costs linear time while every
/// earlier value still reads exactly what it held (it only sees its own first `size()`
/// elements). A list that is not the newest view copies its elements once.
///
/// With `NewestFirst` the list reads in reverse order of appending: `appended` puts the
/// element first. References to elements stay valid while any value holding them lives
/// (the buffer is a deque). Not thread-safe: values are shared on one thread.
template <typename T, bool NewestFirst = false>
class SharedList {
 public:
  using value_type = T;

  /// Iterates by index, so both orders share one type.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    const_iterator(const SharedList* list, qsizetype index) : list_(list), index_(index) {}
    reference operator*() const { return (*list_)[index_]; }
    pointer operator->() const { return &(*list_)[index_]; }
    reference operator[](difference_type n) const { return (*list_)[index_ + n]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      auto old = *this;
      ++index_;
      return old;
    }
    const_iterator& operator--() {
      --index_;
      return *this;
    }
    const_iterator operator--(int) {
      auto old = *this;
      --index_;
      return old;
    }
    const_iterator& operator+=(difference_type n) {
      index_ += n;
      return *this;
    }
    const_iterator& operator-=(difference_type n) {
      index_ -= n;
      return *this;
    }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.index_ - b.index_; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.index_ <=> b.index_; }

   private:
    const SharedList* list_ = nullptr;
    qsizetype index_ = 0;
  };
  using iterator = const_iterator;

  SharedList() = default;
  SharedList(std::initializer_list<T> items) {
    for (const T& item : items) pushInPlace(item);
  }
  /// From a list in reading order.
  static SharedList fromList(const QList<T>& items) {
    SharedList out;
    if constexpr (NewestFirst) {
      for (auto it = items.crbegin(); it != items.crend(); ++it) out.pushInPlace(*it);
    } else {
      for (const T& item : items) out.pushInPlace(item);
    }
    return out;
  }

  [[nodiscard]] qsizetype size() const { return size_; }
  [[nodiscard]] qsizetype count() const { return size_; }
  [[nodiscard]] bool isEmpty() const { return size_ == 0; }
  [[nodiscard]] bool empty() const { return size_ == 0; }

  /// The element at `index` in reading order.
  [[nodiscard]] const T& operator[](qsizetype index) const {
    return (*buffer_)[static_cast<std::size_t>(NewestFirst ? size_ - 1 - index : index)];
  }
  [[nodiscard]] const T& at(qsizetype index) const { return (*this)[index]; }
  [[nodiscard]] const T& first() const { return (*this)[0]; }
  [[nodiscard]] const T& last() const { return (*this)[size_ - 1]; }

  [[nodiscard]] const_iterator begin() const { return {this, 0}; }
  [[nodiscard]] const_iterator end() const { return {this, size_}; }
  [[nodiscard]] const_iterator cbegin() const { return begin(); }
  [[nodiscard]] const_iterator cend() const { return end(); }

  /// A list with `item` added: at the end, or first for a newest-first list.
  [[nodiscard]] SharedList appended(T item) const {
    SharedList out = *this;
    out.pushInPlace(std::move(item));
    return out;
  }
  /// Builds a list in place (for readers filling a new value).
  void push_back(T item) { pushInPlace(std::move(item)); }

  /// True when both are the same view of one buffer (then they are equal).
  [[nodiscard]] bool isSameAs(const SharedList& other) const {
    return size_ == other.size_ && (buffer_ == other.buffer_ || size_ == 0);
  }

  /// True when this list holds `earlier`'s elements (the very same ones, in one buffer)
  /// followed by any it appended since: an earlier value of a growing list.
  [[nodiscard]] bool extends(const SharedList& earlier) const {
    return earlier.size_ <= size_ && (earlier.size_ == 0 || buffer_ == earlier.buffer_);
  }

  /// A copy in reading order.
  [[nodiscard]] QList<T> toList() const { return QList<T>(begin(), end()); }

  /// Equal in length and elements; views of one buffer compare in constant time.
  friend bool operator==(const SharedList& a, const SharedList& b) {
    if (a.size_ != b.size_) return false;
    if (a.buffer_ == b.buffer_ || a.size_ == 0) return true;
    for (qsizetype i = 0; i < a.size_; ++i)
      if (!((*a.buffer_)[static_cast<std::size_t>(i)] == (*b.buffer_)[static_cast<std::size_t>(i)])) return false;
    return true;
  }

 private:
  void pushInPlace(T item) {
    if (!buffer_) {
      buffer_ = std::make_shared<std::deque<T>>();
    } else if (static_cast<qsizetype>(buffer_->size()) != size_) {
      // Another value appended to this buffer after this one was taken: branch off.
      buffer_ = std::make_shared<std::deque<T>>(buffer_->begin(), buffer_->begin() + size_);
    }
    buffer_->push_back(std::move(item));
    ++size_;
  }

  std::shared_ptr<std::deque<T>> buffer_;
  qsizetype size_ = 0;
};

}  // namespace hv
