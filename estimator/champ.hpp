// Champ_t: the abstract base of the estimator's discrete fields (values at
// the elements, the nodes or the Gauss points), which holds the number of
// components per point.  Fields are values: copying one copies its arrays.
#pragma once

#include <cstdint>

namespace voran {

class Champ_t {
  public:
    virtual ~Champ_t() = default;

    virtual void set_nb_composantes(int32_t n);
    virtual int32_t get_nb_composantes() const;

  protected:
    // Only the extensions are made.
    Champ_t() = default;
    Champ_t(const Champ_t &) = default;
    Champ_t(Champ_t &&) = default;
    Champ_t &operator=(const Champ_t &) = default;
    Champ_t &operator=(Champ_t &&) = default;

  private:
    int32_t le_nb_composantes = 0;
};

} // namespace voran
