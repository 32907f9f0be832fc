// Module COOR: the nodes of the model, from the data file or from the binary
// mesh file of an earlier run (layout in kernel/mesh_file.hpp).
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/mesh_file.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/vocabulary.hpp"
#include "model/data_records.hpp"
#include "model/listing.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <climits>
#include <cmath>
#include <vector>

namespace voran {

namespace {

constexpr RecordPlace kCoor{"COOR"};

// Reads one record of the mesh file; a read error or the end of the file
// stops with message 400 naming the file.
std::vector<unsigned char> mesh_record() {
    std::vector<unsigned char> bytes;
    if (io_read_record(cmail1.unit, bytes) != IO_OK) msg400("BLCOOR", cmail1.unit, 1);
    return bytes;
}

// The head record and the node counts of the mesh file.
void read_mesh_head() {
    const std::vector<unsigned char> head = mesh_record();
    BigEndianReader r(head);
    std::string study, program, t1, t2, t3;
    if (!r.get_text(study, 5) || !r.get_text(program, 5) || !r.get_text(t1, 80) || !r.get_text(t2, 80) ||
        !r.get_text(t3, 80))
        msg400("BLCOOR", cmail1.unit, 1);

    // Column 20 of T1 is the major version digit of the writer; versions 1
    // and 2 wrote another layout.
    const char major = t1[19];
    if (major == '1' || major == '2') msgerr("BLCOOR", 401, 1, 9999);

    const std::string run_study = sub(etumo.text, 1, 5);
    if (study != run_study) {
        const std::string l = "l+e";
        wlig(l, " ");
        wlig(l, "                    pour memoire :");
        wlig(l, "      Le nom lu dans le fichier de maillage    (" + study + ")");
        wlig(l, "      ne correspond pas a celui fourni a VORAN (" + run_study + ")");
        wlig(l, " ");
    }
    set_sub(cmail2.text, 1, 4, sub(t1, 26, 29));
    set_sub(cmail2.text, 5, 32, sub(t1, 31, 58));

    const std::vector<unsigned char> key = mesh_record();
    BigEndianReader rk(key);
    std::string keyword;
    if (!rk.get_text(keyword, 4)) msg400("BLCOOR", cmail1.unit, 1);
    if (keyword != "COOR") msgerr("BLCOOR", 1003, 1, 9999);

    FArray<int32_t> counts(2);
    counts(1) = counts(2) = 0;
    // A file that ends here leaves NDIM at 0, refused by the NDIM check.
    lecent(counts.view(), 2, cmail1.unit, forma.value);
    codl.nnt = counts(1);
    codl.ndim = counts(2);
}

void print_coordinates() {
    const int32_t unit = esexe.listing_unit;
    const int32_t ndim = codl.ndim, nnt = codl.nnt;
    const int32_t nper = std::min(6 / ndim, 5);
    std::string word, underline;
    node_word(word, underline);
    const char *axes = ndim == 1 ? "       X      "
                                 : ndim == 2 ? "         X            Y   " : "         X            Y            Z   ";
    std::string heading, under;
    for (int32_t k = 0; k < nper; ++k) {
        heading += "       " + word + axes;
        under += "       " + underline + std::string(std::string_view(axes).size(), ' ');
    }
    for (int i = 0; i < 3; ++i) listing_line("");
    listing_line(heading);
    listing_line(under);
    listing_line("");
    listing_line("");

    bool large = false;
    const int64_t ncoor = int64_t{ndim} * nnt;
    for (int64_t i = 1; i <= ncoor && !large; ++i) large = std::fabs(model::vcorg(i)) >= 999999.5;
    const std::string group = "(5X,I7," + std::to_string(ndim) + (large ? "E13.4)" : "F13.4)");
    const std::string fmt = std::string(large ? "(1P," : "(0P,") + std::to_string(nper) + group + ")";
    for (int32_t k = 1; k <= nnt; k += nper) {
        FItems items;
        for (int32_t n = k; n <= std::min(k + nper - 1, nnt); ++n) {
            items.emplace_back(n);
            for (int32_t i = 1; i <= ndim; ++i) items.emplace_back(model::vcorg(int64_t{n - 1} * ndim + i));
        }
        fwrite_items(unit, fmt, items);
    }
}

void excoor(int32_t m1) {
    const int64_t ncoor = int64_t{codl.ndim} * codl.nnt;
    if (m1 == 1) {
        // One record: its two length words and the reals.
        refuse_short_mesh_file("BLCOOR", 8 + 8 * ncoor);
        model::vcorg.allocate(ncoor);
        model::vcorg.fill(0.0);
        lecree(model::vcorg.view(), static_cast<int32_t>(ncoor), cmail1.unit, forma.value);
    } else {
        read_new_array(kCoor, "TABLEAU DES COORD DES NOEUDS", model::vcorg, ncoor);
    }
    if (esexe.mexe >= 1) {
        listing_line("");
        afvali("COORNBRNOD", codl.nnt, 60, 11);
        afvali("COORDIMPRB", codl.ndim, 60, 11);
    }
    if (esexe.mexe == 2) print_coordinates();
}

} // namespace

void blcoor() {
    // The node tables of the whole run are built once: a second COOR would
    // leave the element tables of ELEM out of step with the nodes.
    if (model::vcorg.allocated())
        stop_at_once({" STOP in BLCOOR : le module COOR ne peut figurer qu une fois dans le jeu de donnees",
                      " STOP in BLCOOR : module COOR may appear only once in the data file"});
    int32_t mexe = 0, m1 = 0;
    read_values(kCoor, "M, M1", mexe, m1);
    esexe.mexe = mexe;
    if (mexe >= 1) aftimo("TITGDOCOOR", "COOR", 4, 1);
    if (m1 == 0) {
        int32_t nnt = 0, ndim = 0;
        read_values(kCoor, "NNT,NDIM", nnt, ndim);
        codl.nnt = nnt;
        codl.ndim = ndim;
    } else if (m1 == 1) {
        ficouv("mail", cmail1.unit);
        io_refuse_non_finite_reals(cmail1.unit);
        read_mesh_head();
    } else {
        ervali("BLCOOR", "M1", m1);
    }
    datafo.value = m1;
    if (codl.ndim < 1 || codl.ndim > 3) ervali("BLCOOR", "NDIM", codl.ndim);
    // NNT sizes every node table of the run.
    if (codl.nnt < 0 || int64_t{codl.ndim} * codl.nnt > INT32_MAX) ervali("BLCOOR", "NNT", codl.nnt);
    excoor(m1);
}

} // namespace voran
