// The binary mesh file: the nodes and elements of a mesh read from the data
// file, kept for later runs of the same study (module COOR reads it back).
// Run file of kind "mail": study, CPAR1, "mail", CPAR2, SFX4 (etude_mail.resu).
//
// Ten big-endian sequential binary records:
//   1  study name (5 characters), program name (5), three header texts of 80
//      (text 1: "VORAN-GRMT ", the version text's first 13 characters, a
//      blank, "DONE" in columns 26-29, a blank, the date-time in 31-58)
//   2  "COOR"          3  NNT, NDIM            4  the NDIM x NNT coordinates
//   5  "ELEM"          6  NELT, NGRPE          7  kpnte(1 .. NELT + 1)
//   8  knte(1 .. kpnte(NELT + 1) - 1)          9  the type names, 8 characters each
//  10  the group number of each element
#pragma once

#include "kernel/array.hpp"
#include "kernel/fortio/units.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// Records 2 to 10 of the layout above on `unit`, from arrays of either kind
// (FArray or FView).  With no element the pointer record is the single word
// 1 and the connectivity record is empty.
template <class Reals, class Ints, class Texts>
void write_mesh_records(int32_t unit, int32_t nnt, int32_t ndim, const Reals &coordinates, int32_t nelt,
                        int32_t ngrpe, const Ints &kpnte, const Ints &knte, const Texts &ktype, const Ints &kpgre) {
    BigEndianWriter w;
    const auto record = [&] {
        io_write_record(unit, w.bytes());
        w.clear();
    };
    w.put_text("COOR", 4);
    record();
    w.put_i4(nnt);
    w.put_i4(ndim);
    record();
    for (int64_t i = 1; i <= int64_t{ndim} * nnt; ++i) w.put_r8(coordinates(i));
    record();
    w.put_text("ELEM", 4);
    record();
    w.put_i4(nelt);
    w.put_i4(ngrpe);
    record();
    if (nelt > 0)
        for (int64_t e = 1; e <= int64_t{nelt} + 1; ++e) w.put_i4(kpnte(e));
    else
        w.put_i4(1);
    record();
    const int64_t nconn = nelt > 0 ? int64_t{kpnte(int64_t{nelt} + 1)} - 1 : 0;
    for (int64_t k = 1; k <= nconn; ++k) w.put_i4(knte(k));
    record();
    for (int64_t e = 1; e <= nelt; ++e) w.put_text(ktype(e), 8);
    record();
    for (int64_t e = 1; e <= nelt; ++e) w.put_i4(kpgre(e));
    record();
}

// The counts of a mesh file size the tables read after them: the file open
// on `cmail1` must hold at least `bytes` more bytes after its current place
// (the records those counts imply, their length words included).  A shorter
// file, damaged or foreign, stops with message 400 under `routine` before
// any table is sized from the counts.  Nothing is checked when the arrays
// are read in free format (`forma` not 0).
void refuse_short_mesh_file(std::string_view routine, int64_t bytes);

// Writes the mesh on the file open on `cmail1` and closes it (`cmail1`
// becomes 0); sets `cmail2` to "DONE" and the date-time.  With no node the
// file is deleted instead and nothing is written.  Arrays that do not hold
// what the counts say stop the run.
void masave(int32_t ndim, const FArray<double> &coordinates, int32_t nnt, const FArray<int32_t> &knte,
            const FArray<int32_t> &kpnte, const FArray<std::string> &ktype, int32_t nelt,
            const FArray<int32_t> &kpgre, int32_t ngrpe);

// At the end of the data (and before module MECR): when the mesh was read
// from the data file in this run (`datafo` 0), writes the binary mesh file
// of the current model and says so on the screen.  Leaves `datafo` as it is.
void macrit();

} // namespace voran
