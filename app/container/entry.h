#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace velmio {

class Dependencies;
class ProviderContainer;

// One entry of the container: a value that others watch. Watchers are counted through
// WatchHandle; kinds that auto-dispose are forgotten by the container when the count
// drops to zero and deleted on the next turn of the event loop.
class Entry : public QObject {
    Q_OBJECT
public:
    explicit Entry(ProviderContainer& container);
    ~Entry() override;

    ProviderContainer& container() const { return *m_container; }
    int watchers() const { return m_watchers; }
    bool isDisposed() const { return m_disposed; }

    void retain() { ++m_watchers; }
    void release();

    // Computes the value anew; kinds without a computation ignore it.
    virtual void invalidate() {}

    // Called by the container when it registers the entry: how to unregister it.
    void setForget(std::function<void()> forget) { m_forget = std::move(forget); }

    // A watched dependency announced a change.
    virtual void dependencyChanged() {}

Q_SIGNALS:
    void changed();

protected:
    virtual bool autoDisposes() const { return false; }

    // Starts a new set of dependencies; the previous set stays alive until the new
    // one holds what it needs, so a dependency watched by both is never dropped.
    std::shared_ptr<Dependencies> beginDependencies();
    void commitDependencies(std::shared_ptr<Dependencies> next);

private:
    void dispose();

    ProviderContainer* m_container;
    std::function<void()> m_forget;
    std::shared_ptr<Dependencies> m_dependencies;
    int m_watchers = 0;
    bool m_disposed = false;
};

} // namespace velmio
