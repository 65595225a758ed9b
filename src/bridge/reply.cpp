// Reply: delivers one answer and forgets its sink.
#include "bridge/reply.hpp"

namespace ulvo::bridge {

Reply::~Reply() {
    if (m_sink) answer(Error{"the command ended without an answer"});
}

void Reply::answer(Result<Answer> outcome) {
    if (!m_sink) return;
    auto sink = std::exchange(m_sink, nullptr);
    sink(std::move(outcome));
}

} // namespace ulvo::bridge
