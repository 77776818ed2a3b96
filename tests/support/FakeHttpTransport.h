#pragma once

#include "platform/HttpTransport.h"

#include <map>

namespace zv::test {

// Records requests; the test answers them one by one.
class FakeHttpTransport final : public HttpTransport
{
public:
    RequestId send(HttpRequest request, std::function<void(HttpReply)> done) override
    {
        const RequestId id = m_nextId++;
        sent.push_back(request);
        m_pending[id] = {std::move(request), std::move(done)};
        return id;
    }
    void cancel(RequestId id) override { m_pending.erase(id); }

    int pendingCount() const { return int(m_pending.size()); }
    // Answers the oldest pending request.
    void answer(HttpReply reply)
    {
        auto node = m_pending.extract(m_pending.begin());
        node.mapped().second(std::move(reply));
    }
    void answer(int status, QByteArray body = {})
    {
        answer(HttpReply {HttpReply::Error::None, status, std::move(body)});
    }
    void failTransfer() { answer(HttpReply {HttpReply::Error::Transfer, 0, {}}); }

    std::vector<HttpRequest> sent;

private:
    RequestId m_nextId = 1;
    std::map<RequestId, std::pair<HttpRequest, std::function<void(HttpReply)>>> m_pending;
};

} // namespace zv::test
