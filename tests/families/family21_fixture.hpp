// The fixtures of the family-21 tests: the group reader over two DBQ8
// elements of group 1, and single elements of group 3.
#pragma once

#include "families/diffusion/family21.hpp"
#include "fe/family_routines.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>

namespace voran::testing {

// Two test beds share the model sandbox: one passes data text to the reader prel21, the other
// drives the element routine elem21 on one element. In the second, square() or distorted_q8()
// writes model, coordinates and cleared properties, then setup() numbers the unknowns and runs
// code 1. After that a test sets its properties and asks for further codes through run(), reading
// the results from the shared work arrays.
class Family21Groups : public ModelSandbox, public GroupWork {
  protected:
    Family21Groups() : GroupWork(2) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        kprop.fill(0);
        // A property the reader leaves unwritten shows as -1 instead of a plausible 0.
        vprop.fill(-1.0);
        two_elements(1, "DBQ8    ");
        elem.ncm = 200;
        elem.nprel = 500;
        esexe.mexe = 0;
        cont = Cont{};
        pint = Pint{};
    }
    void read(const std::string &text) {
        data(text);
        GroupReaderCall c = reader_call(1);
        prel21(c);
    }
    // The exit status if the reader stops on this text, -1 if it returns.
    int stops(const std::string &text) {
        return exit_status_of([&] { read(text); });
    }
};

// Elements over the unit square (DBQ4, nodes counter-clockwise from the
// origin) or a distorted DBQ8, group 3, element 2.
class Family21Elements : public ModelSandbox, public ElementWork {
  protected:
    Family21Elements() : ElementWork(9, 18) {}
    ElementCall c;

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        elem.nnel = 9;
        asse.nsym = 1;
        dtnsym.value = 0;
        comat = Comat{};
        vizu = Vizu{};
        model::kpgre.allocate(2);
        // Element and group numbers differ on purpose of the check: indexing by the wrong one
        // would not go unnoticed as it would with equal numbers.
        model::kpgre(2) = 3;
        assmie.element = 2;
    }

    // Clears the properties, so callers set vprop after this call.
    void square(int32_t imod, int32_t inat, const char *type = "DBQ4") {
        kprop.fill(0);
        kprop(1) = imod;
        kprop(2) = inat;
        vprop.fill(0.0);
        const double xy[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        // Odd k are the x coordinates. With inat = 2 they move by 1, so the radius runs from 1 to
        // 2 and no point lies on the axis.
        for (int32_t k = 1; k <= 8; ++k) vcore(k) = xy[k - 1] + (inat == 2 && k % 2 == 1 ? 1.0 : 0.0);
        setup(type, 4);
    }
    void distorted_q8(int32_t imod) {
        kprop.fill(0);
        kprop(1) = imod;
        kprop(2) = 1;
        vprop.fill(0.0);
        const double xy[16] = {0.1, 0.0, 2.0, 0.2, 2.2, 1.5, -0.1, 1.2, 1.05, 0.1, 2.1, 0.85, 1.05, 1.4, 0.0, 0.6};
        for (int32_t k = 1; k <= 16; ++k) vcore(k) = xy[k - 1];
        setup("DBQ8", 8);
    }
    // Unknowns are numbered like the nodes, one each, and state and element values start at zero.
    // Code 1 runs last, once the geometry and the call are complete.
    void setup(const char *type, int32_t nnel) {
        for (int32_t k = 1; k <= nnel; ++k) {
            nodes(k) = k;
            kloce(k) = k;
        }
        vdle.fill(0.0);
        vlong.fill(0.0);
        vpts.fill(0.0);
        c = element_call(2, nnel, nnel, type);
        run(1);
    }
    void run(int32_t icod) {
        c.icod = icod;
        elem21(c);
    }
    // Stored by columns: with idle = 4, k(1, 2) is vke(5). This holds for the full matrix
    // (asse.nsym = 1), not for the packed one.
    double k(int32_t i, int32_t j) const { return vke(i + (j - 1) * c.idle); }
};

} // namespace voran::testing
