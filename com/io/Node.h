#pragma once

#include <cstdint>
#include <memory>

// Expression trees of the look-up-table programs: one tree per output,
// evaluated once for each of the 256 values of the eight inputs. A node owns
// its children; destroying a tree destroys all of it.
class Node {
 public:
  virtual ~Node() = default;
  // Input n is bit n of `inputs`.
  virtual bool Evaluate(uint32_t inputs) const = 0;
};

// An input line: true when its bit is set.
class NormalNode final : public Node {
 public:
  explicit NormalNode(uint32_t mask) : m_mask(mask) {}
  bool Evaluate(uint32_t inputs) const override;

 private:
  uint32_t m_mask;
};

class TrueNode final : public Node {
 public:
  bool Evaluate(uint32_t inputs) const override;
};

class FalseNode final : public Node {
 public:
  bool Evaluate(uint32_t inputs) const override;
};

class NotNode final : public Node {
 public:
  explicit NotNode(std::unique_ptr<Node> child) : m_child(std::move(child)) {}
  bool Evaluate(uint32_t inputs) const override;

 private:
  std::unique_ptr<Node> m_child;
};

// The binary nodes: the left child is evaluated first; And and Or skip the
// right one when the left already decides.
class AndNode final : public Node {
 public:
  AndNode(std::unique_ptr<Node> left, std::unique_ptr<Node> right)
      : m_left(std::move(left)), m_right(std::move(right)) {}
  bool Evaluate(uint32_t inputs) const override;

 private:
  std::unique_ptr<Node> m_left;
  std::unique_ptr<Node> m_right;
};

class OrNode final : public Node {
 public:
  OrNode(std::unique_ptr<Node> left, std::unique_ptr<Node> right)
      : m_left(std::move(left)), m_right(std::move(right)) {}
  bool Evaluate(uint32_t inputs) const override;

 private:
  std::unique_ptr<Node> m_left;
  std::unique_ptr<Node> m_right;
};

class XorNode final : public Node {
 public:
  XorNode(std::unique_ptr<Node> left, std::unique_ptr<Node> right)
      : m_left(std::move(left)), m_right(std::move(right)) {}
  bool Evaluate(uint32_t inputs) const override;

 private:
  std::unique_ptr<Node> m_left;
  std::unique_ptr<Node> m_right;
};
