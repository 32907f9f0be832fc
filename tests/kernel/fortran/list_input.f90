! Oracle of list-directed input.  list_input.cases holds the cases: a line
! "<targets> <n>" then the n records of the data file.  <targets> names the
! read: i3, k3, r3, d3, l3, c3 (three 4-byte integers, 8-byte integers,
! 4-byte reals, 8-byte reals, logicals, 6-character texts), c1 (one text),
! idc (integer, 8-byte real, text), cil (text, integer, logical), none (an
! empty list) and i1i1 (two reads of one integer each).  Lines starting with
! '!' are comments.  The targets start
! as 777, 777.0, .true. and 'init'.  For each case list_input.expected gets
! one line: the targets, the status (0, -1, or 1 for any error) and the
! values (reals as their bits in hexadecimal), then, after a read that did
! not fail, the record that follows it ("<eof>" at the end of the file).
!   gfortran list_input.f90 -o list_input && ./list_input
program list_input
  implicit none
  character(len=16) :: sig
  character(len=512) :: line
  integer :: n, j, ios, u
  integer :: i(3)
  integer(8) :: k(3)
  real :: r(3)
  double precision :: d(3)
  logical :: l(3)
  character(len=6) :: c(3)
  open(20, file='list_input.cases', status='old')
  open(30, file='list_input.expected', status='replace')
  do
    read(20, '(A)', iostat=ios) line
    if (ios /= 0) exit
    if (line(1:1) == '!') cycle
    read(line, *) sig, n
    open(newunit=u, file='list_input.tmp', status='replace')
    do j = 1, n
      read(20, '(A)') line
      write(u, '(A)') trim(line)
    end do
    close(u)
    open(newunit=u, file='list_input.tmp', status='old')
    i = 777; k = 777; r = 777.0; d = 777.0d0; l = .true.; c = 'init'
    select case (trim(sig))
    case ('i3'); read(u, *, iostat=ios) i
    case ('k3'); read(u, *, iostat=ios) k
    case ('r3'); read(u, *, iostat=ios) r
    case ('d3'); read(u, *, iostat=ios) d
    case ('l3'); read(u, *, iostat=ios) l
    case ('c3'); read(u, *, iostat=ios) c
    case ('c1'); read(u, *, iostat=ios) c(1)
    case ('idc'); read(u, *, iostat=ios) i(1), d(1), c(1)
    case ('cil'); read(u, *, iostat=ios) c(1), i(1), l(1)
    case ('none'); read(u, *, iostat=ios)
    case ('i1i1')
      read(u, *, iostat=ios) i(1)
      if (ios == 0) read(u, *, iostat=ios) i(2)
    case default; stop 'unknown targets'
    end select
    if (ios > 0) ios = 1
    write(30, '(A,1X,I0)', advance='no') trim(sig), ios
    select case (trim(sig))
    case ('i3', 'i1i1'); write(30, '(3(1X,I0))', advance='no') i
    case ('k3'); write(30, '(3(1X,I0))', advance='no') k
    case ('r3'); write(30, '(3(1X,Z8.8))', advance='no') r
    case ('d3'); write(30, '(3(1X,Z16.16))', advance='no') d
    case ('l3'); write(30, '(3(1X,L1))', advance='no') l
    case ('c3'); write(30, '(3(1X,"[",A,"]"))', advance='no') c
    case ('c1'); write(30, '(1X,"[",A,"]")', advance='no') c(1)
    case ('idc'); write(30, '(1X,I0,1X,Z16.16,1X,"[",A,"]")', advance='no') i(1), d(1), c(1)
    case ('cil'); write(30, '(1X,"[",A,"]",1X,I0,1X,L1)', advance='no') c(1), i(1), l(1)
    end select
    if (ios <= 0) then
      read(u, '(A)', iostat=j) line
      if (j /= 0) line = '<eof>'
      write(30, '(1X,"next=[",A,"]")', advance='no') trim(line)
    end if
    write(30, '()')
    close(u, status='delete')
  end do
end program
