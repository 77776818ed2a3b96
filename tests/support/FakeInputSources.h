#pragma once

#include "platform/InputSources.h"

namespace zv::test {

class FakeInputSources final : public InputSources
{
public:
    bool available() const override { return isAvailable; }
    QList<InputSource> sources() const override { return list; }
    bool setSources(const QList<InputSource>& sources) override
    {
        ++writes;
        if (refuse || !isAvailable)
            return false;
        list = sources;
        Q_EMIT changed();
        return true;
    }
    // The user edits the list in the desktop's own settings, which say so.
    void editElsewhere(const QList<InputSource>& sources)
    {
        list = sources;
        Q_EMIT changed();
    }

    bool isAvailable = true;
    bool refuse = false;
    QList<InputSource> list;
    int writes = 0;
};

} // namespace zv::test
