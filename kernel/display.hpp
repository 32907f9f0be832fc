// The listing and display library: headings, labelled values, stage and
// iteration banners, table titles, method and time reports and the end-of-run
// boxes, on the listing ("l", record esexe word 3) and the screen ("e").
// Texts come from the vocabulary by key; every line is composed in a
// 128-column work line, and a piece that passes column 128 is cut.  Lines go
// through wlig (at least six columns, a blank line is six blanks) or a
// formatted write on the listing unit.  No routine keeps state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// A title from a vocabulary key, placed from `column`, on the listing (on the
// screen when style is negative).  Styles: 1 the text; 2 "* * " text " * *";
// 3 "*** " text " ***"; 4 the text, then a line of `mark` under it from the
// column to the title's last non-blank column; 5 `mark`, a blank, the text;
// any other style a blank line.
void aftitr(std::string_view key, int32_t column, int32_t style, std::string_view mark);

// The label of a labelled value: the key's text, filled with '.' (blanks for
// a negative width) up to |width| - 2, a blank and "=" in column |width|; a
// trailing "(unit)" of the text is moved just before the blank.  The label is
// placed in `line` (blanked first) from `column`; last = column + |width| - 1.
void aftiva(std::string_view key, int32_t width, int32_t column, std::string &line, int32_t &last);

// One line on the listing: the label of aftiva, then the value in 12 columns.
void afvali(std::string_view key, int32_t value, int32_t width, int32_t column);

// A labelled real on the listing: the label of aftiva, then the value in 12
// columns, "(F12.1)" below 1e-50, "(F12.5)" from 0.01 (single precision) to
// 99, "(1P,E12.5)" otherwise.
void afvalr(std::string_view key, double value, int32_t width, int32_t column);

// `count` blank lines on the listing (none for 0 or less).
void afflbl(int32_t count);

// The text without its surrounding blanks placed from the column and written
// to the destination named by dest's first character ('l' or 'e'; any other
// writes nothing).
void afchai(std::string_view dest, std::string_view text, int32_t column);

// A blank line, then " name = value": mode 1 on the screen, 2 on the listing,
// any other on both (screen first).  affipi writes the integer's digits,
// affipr the real with "(E12.5)".
void affipi(std::string_view name, int32_t value, int32_t mode);
void affipr(std::string_view name, double value, int32_t mode);

// A multi-line text, each line without its indentation placed from |column|
// (the screen for a negative column), between `before` and `after` blank
// lines on the listing.  More than 20 lines stops the run (code 9999); 0 lines
// counts as 1, in the caller's variable too.
void afmult(std::string_view key, int32_t &nlines, int32_t column, int32_t before, int32_t after);

// A numbered chapter title on the listing: two blank lines, " n) " and the
// text from the column, then the text underlined with `underline`.
void aftich(std::string_view key, int32_t column, std::string_view underline, int32_t chapter);

// The title page of a module: a new page, the text, "  (" and the first
// `letters` letters of the keyword spaced by blanks, ")", underlined with '='.
void aftimo(std::string_view key, std::string_view keyword, int32_t letters, int32_t column);

// A numbered heading: the text, the word for number ("NUMEROABRE" when
// short_form is not 0, else "NUMEROENTI") and the number, on the listing (on
// the screen for a negative column), optionally underlined and between blank
// lines on the listing (none for the screen).
void afnume(std::string_view key, int32_t number, int32_t column, int32_t before, int32_t after, int32_t short_form,
            std::string_view underline);

// The keyword being read, on the screen, while the listing goes to a file.
void afmocl(std::string_view keyword);

// The notation block under a table of components: "TINOTATION" underlined,
// then the multi-line text of the kind of table.
void afcopr(int32_t title_column, int32_t text_column, int32_t kind);

// The identification box of the end of a run on the listing: machine (10
// characters), system (8), program (6), version (32) and date (30), each
// beside its label ("CARTOUFIN102" to "CARTOUFIN106"), with the rules in
// columns 71 to 111.
void afcaf1(std::string_view machine, std::string_view system, std::string_view program, std::string_view version,
            std::string_view date);

// The time box of the end of a run on the listing: computation time and
// residence time (hours, minutes, seconds) and their ratio.
void afcaf2(int32_t cpu_hours, int32_t cpu_minutes, float cpu_seconds, int32_t res_hours, int32_t res_minutes,
            float res_seconds, float ratio);

// A line of the first key's text, a blank and the middle text (then a blank
// and the second key's text unless that key is blank), placed from the
// column: afqcq on the listing and the screen, afqcql on the listing only.
void afqcq(std::string_view first_key, std::string_view middle, std::string_view second_key, int32_t column);
void afqcql(std::string_view first_key, std::string_view middle, std::string_view second_key, int32_t column);

// ---------------------------------------------------------------------------
// Stage headings (kernel/display_headings.cpp).  A listing column of 0 or less
// leaves out the listing page, a screen column below 1 the screen line.

// Load increment and load case: a listing page headed by the spaced-letter
// text and the number; on the screen the line underlined between blank lines.
void afincr(int32_t increment, int32_t list_column, int32_t screen_column);
void aficas(int32_t load_case, int32_t list_column, int32_t screen_column);
// Sub-increment: an underlined listing line after four blank lines (no new
// page); a plain screen line.
void afsinc(int32_t sub_increment, int32_t list_column, int32_t screen_column);
// Time step with its time (15 columns, "(F15.3)" from 0.01 to 1e9, else
// "(E15.5)").
void affpdt(int32_t step, double time, int32_t list_column, int32_t screen_column);
// Time step with its time and step length on the screen, underlined.
void affpdtmp(int32_t step, double time, double step_length, int32_t screen_column);
// Fourier harmonic: form 1 a listing line, 2 the harmonic's page, 3 the page
// of the results in a plane at `angle`; any other form nothing.
void afharm(int32_t harmonic, int32_t parity, double angle, int32_t column, int32_t form);
// Intermediate computation (step length and time) and adaptive step
// (previous and current increment) on the listing and the screen.
void afinte(double step_length, double time, int32_t column);
void afalph(double previous, double current, int32_t column);

// ---------------------------------------------------------------------------
// Iteration, convergence and solver-quality reports
// (kernel/display_reports.cpp).

// One iteration line on the screen (also on the listing for kind 2): the
// iteration number, the convergence indicator of kind 1 to 3 with its value,
// and for kind 2 the method ("POINT FIXE" or "NEWTON").
void afiter(int32_t iter, int32_t column, int32_t kind, double value, std::string_view method);
// The non-convergence banner (divergence for a negative step, made positive
// in the caller's variable); kind 1 counts iterations, 2 sub-increments.
void afnoco(int32_t niter, int32_t &step, int32_t column, int32_t kind);
// The verdict of an iterative solve (kind 1 convergence, 2 none) after niter
// iterations, on the listing (on the screen for a negative column).
void afcvit(int32_t niter, int32_t column, int32_t before, int32_t after, int32_t kind);
// Convergence of the Jacobi sweeps on the listing.
void afcvja(int32_t ncycles, int32_t ntransf, int32_t column, int32_t before, int32_t after);
// The counters (printed when above 0) and relative errors of a converged step.
void afftol(int32_t nsubinc, int32_t nstiff, int32_t nforce, int32_t niter, double tolsol, double tolres,
            double tolwork);
// The warning of a replaced non-linear method, with reason 1 to 6.
void afchme(int32_t column, int32_t imet_old, int32_t imet_new, int32_t reason);
// A node comes into contact (kind 1) or loses it (kind 2); a column of 0 or
// less leaves out that destination.
void afgtac(int32_t step, int32_t node, int32_t list_column, int32_t screen_column, int32_t kind);
// The free-surface iteration table: kind 1 the heading, 2 one row.
void afsurf(int32_t iter, double dhmax, int32_t node, int32_t npoints, int32_t kind);
// The quality report of the multifrontal solve on the screen (phase 1 or 2,
// when stat_fac::aff_iter is 1); a failed refinement then stops the run
// through gsterr ("AFFSOL", 9999, 1).
void affsol(int32_t phase);

// ---------------------------------------------------------------------------
// CPU-time lines (kernel/display_reports.cpp).  Each call closes the run's
// interval clock (sddate "INTR") and starts the next interval.

// The interval in seconds, and a screen line: the label of the phase code
// from label_column, ":", the seconds "(F10.2)" and the word for seconds
// from seconds_column.
void affcpu(float &seconds, int32_t num1, int32_t num2, int32_t label_column, int32_t seconds_column, int32_t code);
// A numbered marker line with the interval "(F15.6)".
void afcpu1(int32_t mark);
// The interval only.
void afcpu2(double &seconds);

// ---------------------------------------------------------------------------
// Eigenmode, buckling and spectrum pages (kernel/display_modes.cpp).  Reals
// in fixed point from 0.01 (4-byte) to 99999, else in the exponent form.

// The listing page of an eigenmode: mode number, eigenvalue, angular
// frequency and frequency.
void afmode(int32_t mode, double eigenvalue, double omega, double frequency, int32_t column);
// The listing page of a buckling mode with its critical load factor.
void afflam(int32_t mode, double factor, int32_t column);
// A mode's participation factor for a load component, on the listing.
void affpmo(int32_t mode, int32_t component, double factor, int32_t column);
// A mode's spectrum value; a column of 0 or less leaves out that destination.
void afspec(int32_t mode, double value, int32_t list_column, int32_t screen_column);
// The eigenvalue (kind 1) or load factor (kind 2) of a mode, on the screen.
void afvalp(int32_t mode, double value, int32_t column, int32_t kind);

// ---------------------------------------------------------------------------
// Table and group headings on the listing (kernel/display_tables.cpp).

// Column heading of a nodal gradient (kind 1) or velocity (kind 2) table.
void aftgrv(int32_t kind, int32_t ndim);
// Column heading of a nodal stress table: layout 0 3D, 1 and 3 plane, 2
// axisymmetric, 4 Fourier; iplas 1 adds the plasticity indicator.
void aftsig(int32_t layout, int32_t iplas);
// Three pairs of a value title (key) and the word for value.
void aftftp(std::string_view key);
// Heading of a table of npar parameters by node (nothing for npar <= 0).
void aftipa(int32_t npar);
// Heading of the two-block table of parameters 1 to 6 by node.
void aftifo();
// Heading of the face-numbering table.
void aftifa();
// Label line of a face-load table of the given load kind (1 to 100).
void aftifr(int32_t load_kind, int32_t values_per_face, int32_t ndim);
// Element-numbering heading of a group: part 1 the title, 2 the columns of
// the layout family, 3 both; an unlisted layout family stops the run.
void aftinu(int32_t layout_family, int32_t part);
// Group banners: mode 1 the title line centred under a rule, mode 2 the
// group number and the family title ending in column 105.
void afnomf(std::string_view text, std::string_view key, int32_t group, int32_t mode);
// The group's element count and material model number (afvali lines).
void afnety(int32_t elements, int32_t imod, int32_t width, int32_t column, int32_t before, int32_t after);
// Banner of a group's complementary results.
void afcomp(int32_t family, int32_t option, int32_t group, int32_t column);
// Captions of the upper and lower faces of shell results, underlined.
void affsfi(int32_t upper_column, int32_t lower_column, int32_t before, int32_t after);
// Legend and frame of the contact-iteration table.
void afpir1();
// Heading of a reaction table: kind 1 reactions, 2 sums per degree of
// freedom, 3 contact forces.
void afreac(int32_t kind);

// ---------------------------------------------------------------------------
// Method, storage and file reports (kernel/display_methods.cpp).

// The method line of a non-linear module and its integration scheme; a code
// outside the tables stops the run (ertblo, 801).
void afimet(int32_t imth, int32_t column);
// The method line of a porous-media module (METH 0 or 1) and its scheme.
void afimetmp(int32_t meth, int32_t column);
// The block count of a stored matrix, its unit word and the matrix label.
void afblma(std::string_view key, int32_t blocks, int32_t indent);
// The restart-file lines: kind 1 store, 2 read a restart file, 3 a reboot file.
void affrst(std::string_view file_name, int32_t kind);
// The screen line that opens (which 1) or closes (which 2) the reading of a
// block of input, while the listing goes to a file.
void afflec(std::string_view name, int32_t which);

} // namespace voran
