/*
 * Evaluates a boolean tree by recursion: operator nodes pass the same input word down to the mask
 * tests and constants at the leaves.
 */
#include "Node.h"

bool NormalNode::Evaluate(uint32_t inputs) const { return (m_mask & inputs) != 0; }

bool TrueNode::Evaluate(uint32_t) const { return true; }

bool FalseNode::Evaluate(uint32_t) const { return false; }

bool NotNode::Evaluate(uint32_t inputs) const { return !m_child->Evaluate(inputs); }

bool AndNode::Evaluate(uint32_t inputs) const { return m_left->Evaluate(inputs) && m_right->Evaluate(inputs); }

bool OrNode::Evaluate(uint32_t inputs) const { return m_left->Evaluate(inputs) || m_right->Evaluate(inputs); }

// Neither side decides alone, so both are evaluated.
bool XorNode::Evaluate(uint32_t inputs) const { return m_left->Evaluate(inputs) != m_right->Evaluate(inputs); }
