// The catalogue of part types: each registered by its type name with the function that makes
// it. The catalogue's own parts are there from the start; a program registers its own parts
// (a bus Device or a part on pins) under a name of its choosing, with the same attributes and
// controls plumbing.
#ifndef NORV_TESTBENCH_PARTS_REGISTRY_H
#define NORV_TESTBENCH_PARTS_REGISTRY_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "parts/Part.h"

namespace norv::testbench {

using PartFactory = std::function<std::unique_ptr<Part>(Circuit&, const PartSpec&)>;

class Registry {
  public:
    // The one registry, with the catalogue in it.
    static Registry& parts();

    // Registers a type; a name already taken is replaced.
    void add(const std::string& type, PartFactory make);
    template <class T>
    void add(const std::string& type) {
        add(type, [](Circuit& c, const PartSpec& s) { return std::make_unique<T>(c, s); });
    }
    const PartFactory* find(const std::string& type) const;
    // Types the circuit file may name but that only draw (labels, the logic of nothing): they
    // are ignored.
    bool visual(const std::string& type) const;
    std::vector<std::string> types() const;

  private:
    Registry();
    std::vector<std::pair<std::string, PartFactory>> types_;
};

// Registers a part of a program's own (as Registry::parts().add).
template <class T>
void registerPart(const std::string& type) {
    Registry::parts().add<T>(type);
}

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PARTS_REGISTRY_H
