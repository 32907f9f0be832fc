! Oracle of list-directed output: every write of the table below is written
! to list_output.expected, preceded by a line that describes its items
! ("#" then one word per item: i4:value, i8:value, r4:bits, r8:bits in
! hexadecimal, l:T or l:F, t:text with '~' for a blank).
!   gfortran list_output.f90 -o list_output && ./list_output
module describe
  implicit none
  character(len=8000) :: line = ''
  integer :: n = 0
contains
  subroutine add(word)
    character(len=*), intent(in) :: word
    line(n+1:n+1+len(word)) = ' ' // word
    n = n + 1 + len(word)
  end subroutine
  subroutine i4(v)
    integer, intent(in) :: v
    character(len=40) :: w
    write(w, '(A,I0)') 'i4:', v
    call add(trim(w))
  end subroutine
  subroutine i8(v)
    integer(8), intent(in) :: v
    character(len=40) :: w
    write(w, '(A,I0)') 'i8:', v
    call add(trim(w))
  end subroutine
  subroutine r4(v)
    real, intent(in) :: v
    character(len=40) :: w
    write(w, '(A,Z8.8)') 'r4:', transfer(v, 0)
    call add(trim(w))
  end subroutine
  subroutine r8(v)
    double precision, intent(in) :: v
    character(len=40) :: w
    write(w, '(A,Z16.16)') 'r8:', transfer(v, 0_8)
    call add(trim(w))
  end subroutine
  subroutine lg(v)
    logical, intent(in) :: v
    if (v) then
      call add('l:T')
    else
      call add('l:F')
    end if
  end subroutine
  subroutine tx(v)
    character(len=*), intent(in) :: v
    character(len=len(v)) :: w
    integer :: k
    w = v
    do k = 1, len(w)
      if (w(k:k) == ' ') w(k:k) = '~'
    end do
    call add('t:' // w)
  end subroutine
  subroutine emit(u)
    integer, intent(in) :: u
    write(u, '(A)') '#' // line(1:n)
    line = ''
    n = 0
  end subroutine
end module

program list_output
  use describe
  implicit none
  integer, parameter :: u = 10
  integer :: j, k
  integer(8) :: seed
  real :: zr, a4(6), pw4(-12:12)
  double precision :: zd, a8(5), pw8(-20:20)
  character(len=3) :: t3

  seed = 12345
  zr = 0.0
  zd = 0.0d0
  open(u, file='list_output.expected', status='replace')

  ! Records with no item, empty texts, successive texts.
  call emit(u); write(u, *)
  call tx(''); call emit(u); write(u, *) ''
  call tx(''); call tx(''); call emit(u); write(u, *) '', ''
  call i4(1); call tx(''); call emit(u); write(u, *) 1, ''
  call tx(''); call i4(1); call emit(u); write(u, *) '', 1
  call tx('abc'); call tx('def'); call i4(1); call tx('x'); call r4(2.5); call tx('y')
  call lg(.true.); call lg(.false.); call tx('z'); call emit(u)
  write(u, *) 'abc', 'def', 1, 'x', 2.5, 'y', .true., .false., 'z'
  call tx('a'); call lg(.true.); call tx('b'); call emit(u); write(u, *) 'a', .true., 'b'
  call lg(.true.); call lg(.false.); call emit(u); write(u, *) .true., .false.
  call tx('NOEUD'); call i4(201); call tx('// NBRE DE FACETTES='); call i4(201); call emit(u)
  write(u, *) 'NOEUD', 201, '// NBRE DE FACETTES=', 201
  call tx('  LVA = '); call i4(12345); call tx(' LWA = '); call i4(678); call emit(u)
  write(u, *) '  LVA = ', 12345, ' LWA = ', 678
  call tx('DECROISSANCE EN 1/r'); call emit(u); write(u, *) 'DECROISSANCE EN 1/r'
  call tx('youngsecvt'); call r8(2.1d11); call r8(0.5d0); call r8(1.2d-5); call r8(-20.0d0); call r8(-2520.0d0)
  call emit(u)
  write(u, *) 'youngsecvt', 2.1d11, 0.5d0, 1.2d-5, -20.0d0, -2520.0d0

  ! Integers of 4 and 8 bytes.
  call i4(0); call i4(1); call i4(-1); call i4(huge(1)); call i4(-huge(1) - 1); call emit(u)
  write(u, *) 0, 1, -1, huge(1), -huge(1) - 1
  call i8(0_8); call i8(-7_8); call i8(123456789012_8); call i8(huge(1_8)); call i8(-huge(1_8) - 1)
  call emit(u)
  write(u, *) 0_8, -7_8, 123456789012_8, huge(1_8), -huge(1_8) - 1
  call i4(3); call i8(3_8); call r4(3.0); call r8(3.0d0); call tx('t'); call lg(.false.); call emit(u)
  write(u, *) 3, 3_8, 3.0, 3.0d0, 't', .false.

  ! Zeros and special values.
  call r4(zr); call r4(-zr); call r8(zd); call r8(-zd); call emit(u)
  write(u, *) zr, -zr, zd, -zd
  call r4(1/zr); call r4(-1/zr); call r4(zr/zr); call r4(-(zr/zr)); call emit(u)
  write(u, *) 1/zr, -1/zr, zr/zr, -(zr/zr)
  call r8(1/zd); call r8(-1/zd); call r8(zd/zd); call r8(-(zd/zd)); call emit(u)
  write(u, *) 1/zd, -1/zd, zd/zd, -(zd/zd)

  ! Reals of 4 bytes: both sides of 0.1 and 10**9, extremes.
  call r4(1.0); call r4(-1.0); call r4(0.1); call r4(-0.1); call r4(nearest(0.1, -1.0)); call emit(u)
  write(u, *) 1.0, -1.0, 0.1, -0.1, nearest(0.1, -1.0)
  call r4(1e9); call r4(nearest(1e9, -1.0)); call r4(-nearest(1e9, -1.0)); call r4(1e10); call r4(123456789.0)
  call emit(u)
  write(u, *) 1e9, nearest(1e9, -1.0), -nearest(1e9, -1.0), 1e10, 123456789.0
  call r4(huge(1.0)); call r4(-huge(1.0)); call r4(tiny(1.0)); call r4(transfer(1, 1.0)); call r4(-transfer(1, 1.0))
  call emit(u)
  write(u, *) huge(1.0), -huge(1.0), tiny(1.0), transfer(1, 1.0), -transfer(1, 1.0)
  call r4(1.0/3.0); call r4(-2.0/3.0); call r4(3.14159265); call r4(123.456); call r4(999999.9); call r4(0.5)
  call emit(u)
  write(u, *) 1.0/3.0, -2.0/3.0, 3.14159265, 123.456, 999999.9, 0.5
  do k = -12, 12
    pw4(k) = 10.0**k
    call r4(pw4(k))
  end do
  call emit(u)
  write(u, *) (pw4(k), k = -12, 12)

  ! Reals of 8 bytes: both sides of 0.1 and 10**17, extremes.
  call r8(1.0d0); call r8(-1.0d0); call r8(0.1d0); call r8(-0.1d0); call r8(nearest(0.1d0, -1.0d0)); call emit(u)
  write(u, *) 1.0d0, -1.0d0, 0.1d0, -0.1d0, nearest(0.1d0, -1.0d0)
  call r8(1d17); call r8(nearest(1d17, -1.0d0)); call r8(-nearest(1d17, -1.0d0)); call r8(1d16); call r8(0.01d0)
  call emit(u)
  write(u, *) 1d17, nearest(1d17, -1.0d0), -nearest(1d17, -1.0d0), 1d16, 0.01d0
  call r8(huge(1d0)); call r8(-huge(1d0)); call r8(tiny(1d0)); call r8(transfer(1_8, 1d0)); call r8(1d-100)
  call emit(u)
  write(u, *) huge(1d0), -huge(1d0), tiny(1d0), transfer(1_8, 1d0), 1d-100
  call r8(1d0/3d0); call r8(-2d0/3d0); call r8(1d100); call r8(1d-5); call r8(0.5d0); call r8(2.5d-310)
  call emit(u)
  write(u, *) 1d0/3d0, -2d0/3d0, 1d100, 1d-5, 0.5d0, 2.5d-310
  do k = -20, 20
    pw8(k) = 10.0d0**k
    call r8(pw8(k))
  end do
  call emit(u)
  write(u, *) (pw8(k), k = -20, 20)

  ! Random bit patterns (mostly E form) and random decimals (mostly F form).
  do j = 1, 40
    do k = 1, 5
      a8(k) = transfer([int(rand32() - 2147483648_8, 4), int(rand32() - 2147483648_8, 4)], 1d0)
      call r8(a8(k))
    end do
    call emit(u)
    write(u, *) a8
  end do
  do j = 1, 40
    do k = 1, 5
      a8(k) = dble(rand32() - 2147483648_8) / 10.0d0**mod(rand32(), 22_8)
      call r8(a8(k))
    end do
    call emit(u)
    write(u, *) a8
  end do
  do j = 1, 40
    do k = 1, 6
      a4(k) = transfer(int(rand32() - 2147483648_8, 4), 1.0)
      call r4(a4(k))
    end do
    call emit(u)
    write(u, *) a4
  end do
  do j = 1, 40
    do k = 1, 6
      a4(k) = real(dble(rand32() - 2147483648_8) / 10.0d0**mod(rand32(), 14_8))
      call r4(a4(k))
    end do
    call emit(u)
    write(u, *) a4
  end do

  ! A long record is not broken.
  do k = 1, 40
    call i4(k * 1000)
  end do
  call emit(u)
  write(u, *) (k * 1000, k = 1, 40)
  t3 = 'a c'
  do k = 1, 30
    call tx(t3)
    call r8(dble(k))
  end do
  call emit(u)
  write(u, *) (t3, dble(k), k = 1, 30)
  close(u)

contains
  ! 32-bit linear congruential generator, in 8-byte arithmetic.
  integer(8) function rand32()
    seed = mod(seed * 69069_8 + 1_8, 4294967296_8)
    rand32 = seed
  end function
end program
