! Oracle for the format engine: writes each case of the table as a header
! line "@@ <format>" followed by the records the write produces.  Run with
!   gfortran format_table.f90 -o format_table && ./format_table > format_table.expected
! The C++ test (format_test.cpp) writes the same cases in the same order and
! compares the records line by line.
program format_table
  use, intrinsic :: ieee_arithmetic
  implicit none
  character(len=400) :: fm
  real(8) :: pinf, ninf, qnan
  integer(8) :: big

  pinf = ieee_value(pinf, ieee_positive_inf)
  ninf = ieee_value(ninf, ieee_negative_inf)
  qnan = ieee_value(qnan, ieee_quiet_nan)
  big = -huge(1_8) - 1_8

  ! --- integers
  call h('(I5)'); write(*, fm) 42
  call h('(I5,I5)'); write(*, fm) -42, 0
  call h('(I3,I3,I4)'); write(*, fm) 1234, -99, -999
  call h('(I5.3,I5.3,I5.0,I4.4)'); write(*, fm) 7, -7, 0, -5
  call h('(I0,1X,I0)'); write(*, fm) -123, 0
  call h('(3I4)'); write(*, fm) 1, 2, 3, 4, 5, 6, 7
  call h('(I20,I12)'); write(*, fm) big, big
  call h('(I20)'); write(*, fm) 1234567890123_8
  call h('(SP,I5,I5,SS,I5,SP,I5,S,I5)'); write(*, fm) 5, 0, 6, -7, 8

  ! --- F
  call h('(F10.3,F10.3)'); write(*, fm) 3.14159d0, -3.14159d0
  call h('(F5.2,F5.2,F5.2)'); write(*, fm) -0.001d0, -0.0d0, 0.0d0
  call h('(3F3.0)'); write(*, fm) 0.5d0, 1.5d0, 2.5d0
  call h('(2F5.2)'); write(*, fm) 0.125d0, 0.375d0
  call h('(F4.3,F4.3,F5.3)'); write(*, fm) 0.5d0, -0.5d0, -0.5d0
  call h('(F6.3,F6.3)'); write(*, fm) 99.9996d0, 9.9996d0
  call h('(F5.0,F2.0,F1.0,F3.0)'); write(*, fm) 0.3d0, 0.3d0, 0.3d0, 0.0d0
  call h('(F0.3,1X,F0.3,1X,F0.0,1X,F0.2,1X,F0.2)'); write(*, fm) 0.5d0, -0.5d0, 0.0d0, -0.001d0, 12345.678d0
  call h('(F12.5,F8.2)'); write(*, fm) huge(1d0), 1.0d10
  call h('(F40.2)'); write(*, fm) 1.0d30
  call h('(F20.15,F25.20)'); write(*, fm) 0.1_4, 0.1d0
  call h('(F12.9)'); write(*, fm) 1.1_4
  call h('(F6.1,F8.4)'); write(*, fm) 1.0d-5, 0.00005d0
  call h('(1PF10.3,-1PF10.3)'); write(*, fm) 1.2345d0, 1.2345d0
  call h('(-4P,3F10.3)'); write(*, fm) 1.2345d0, 6.2345d0, 5.0d0
  call h('(SP,F7.2,F7.2)'); write(*, fm) 1.5d0, -1.5d0

  ! --- E and D
  call h('(4E12.5)'); write(*, fm) 123.45d0, -123.45d0, 0.0d0, -0.0d0
  call h('(E11.5,E9.5,E10.5)'); write(*, fm) 123.45d0, 1.0d0, -1.0d0
  call h('(E12.5)'); write(*, fm) 1.0d100, 1.0d-100, 9.999996d99, 9.99994d99, 1.0d99
  call h('(E12.5E3,1X,E12.5E1,1X,E12.5E2)'); write(*, fm) 1.0d-100, 1.0d-10, 1.0d100
  call h('(E12.5E3)'); write(*, fm) 1.5d200
  call h('(E12.5,E12.5)'); write(*, fm) 4.9406564584124654d-324, huge(1d0)
  call h('(E12.5,E12.5)'); write(*, fm) huge(1.0), tiny(1.0)
  call h('(E14.7,E20.12,E20.12)'); write(*, fm) 0.1_4, 0.1_4, 0.1d0
  call h('(2E10.3)'); write(*, fm) 1.125d0, 1.375d0
  call h('(1PE12.5,1PE12.5)'); write(*, fm) 1.5d0, 0.0d0
  call h('(1PE12.5,1PE12.5,2PE12.5,2PE12.5)'); write(*, fm) 1.0d100, 1.0d99, 1.0d99, 0.0d0
  call h('(-1PE10.3,-1PE12.5)'); write(*, fm) 1.0d0, 0.0d0
  call h('(1PE12.0,1PE12.0)'); write(*, fm) 1.5d0, 2.5d0
  call h('(1P,E12.5,F10.3,0P,E12.5)'); write(*, fm) 1.5d0, 1.5d0, 1.5d0
  call h('(1PE12.5/E12.5)'); write(*, fm) 1.5d0, 1.5d0
  call h('(1P,2(E12.5))'); write(*, fm) 1.5d0, 1.5d0, 2.5d0
  call h('(E12.5,1P,2(E12.5))'); write(*, fm) 1.5d0, 1.5d0, 2.5d0, 3.5d0
  call h('(1P5X,E12.5)'); write(*, fm) 1.5d0
  call h('(D12.5,D12.5,D12.5)'); write(*, fm) 1.0d-100, 1.0d10, 1.0d200
  call h('(1PD12.5)'); write(*, fm) 1.5d0
  call h('(SP,E12.4,1PE12.4)'); write(*, fm) 2.0d0, -2.0d0

  ! --- G
  call h('(G10.3)'); write(*, fm) 0.09996d0, 0.09994d0, 999.6d0, 999.4d0, 0.1d0, 100.0d0, 1000.0d0, 0.0995d0
  call h('(1PG12.3,1PG12.3)'); write(*, fm) 1000.0d0, 10.0d0
  call h('(G12.3E3,G12.3E3)'); write(*, fm) 10.0d0, 1.0d-100
  call h('(4G12.5)'); write(*, fm) 0.0d0, -0.0d0, 1.5d200, 1.5d-200
  call h('(2PG12.5,-1PG12.5)'); write(*, fm) 1.5d-20, 1.5d-20
  call h('(G5.3,G8.3,G8.3)'); write(*, fm) 1.0d0, 1.0d0, -1.0d0
  call h('(3G10.3)'); write(*, fm) 17, 'ab', .true.
  call h('(G12.5,G12.5)'); write(*, fm) 123456.0d0, 12345.6d0
  call h('(G15.7,G20.12)'); write(*, fm) 1.1_4, 1.1_4
  call h('(1P,G12.5,0P,G12.5)'); write(*, fm) 0.0d0, 0.5d0
  ! values on the bounds of the choice, which gfortran computes in the
  ! arithmetic of the value's kind
  call h('(G10.1,G10.1,G12.3,G10.1E1)'); write(*, fm) 0.95_4, 0.95d0, 0.9995_4, -0.095_4
  call h('(G22.13E4,G22.13E4)'); write(*, fm) 1.0e13_4, 1.0d13

  ! --- infinities and NaN
  call h('(F10.3,"|",F10.3,"|",F8.3,"|",F5.3,"|",F4.3,"|",F3.3,"|",F3.3,"|",F2.3)')
  write(*, fm) pinf, ninf, ninf, ninf, ninf, ninf, pinf, pinf
  call h('(E12.5,G12.5,F2.1,SP,F10.3,F8.3)'); write(*, fm) qnan, qnan, qnan, pinf, pinf

  ! --- logicals and texts
  call h('(A,L1,L3,A)'); write(*, fm) '[', .true., .false., ']'
  call h('(A,A5,A2,A,A)'); write(*, fm) '[', 'abc', 'xyz', 'q', ']'
  call h('(A,A,A)'); write(*, fm) '[', '', ']'
  call h('(''it''''s'',"d""q")'); write(*, fm)
  call h('(5HHello,1X,2Ha,)'); write(*, fm)
  call h('(1H1,/,1X,10(''-''),/)'); write(*, fm)
  call h('(''head'',/,(I3,''|''))'); write(*, fm) 1, 2, 3
  call h('(''head'',2(I3,''|''),''t'')'); write(*, fm) 1, 2, 3
  call h('(A,I3,:,'' sep'')'); write(*, fm) 'x', 1
  call h('(A,I3,'' sep'')'); write(*, fm) 'x', 1
  call h('(A,I3,'' sep'',I3,'' end'')'); write(*, fm) 'x', 1
  call h('(10(I3,:,'',''))'); write(*, fm) 1, 2, 3

  ! --- records
  call h('(/)'); write(*, fm)
  call h('(//)'); write(*, fm)
  call h('(A,2(/),A)'); write(*, fm) 'a', 'b'
  call h('(A,2/,A)'); write(*, fm) 'a', 'b'
  call h('(I5/)'); write(*, fm) 3
  call h('(//,10X,''DIAGONALE DE KG'',/)'); write(*, fm)
  call h('(/,A,/)'); write(*, fm) 'x'

  ! --- groups and reversion
  call h('(I4,2(I3,A))'); write(*, fm) 1, 2, 'a', 3, 'b', 4, 'c', 5, 'd'
  call h('(I4,2(I3,2(A2)),F5.1)'); write(*, fm) 1, 2, 'a', 'e', 3, 'b', 'f', 1.0, 4, 'c', 'g', 5, 'd', 'h', 2.0, 7
  call h('(1X,I4,3(2X,F6.2))'); write(*, fm) 1, 1.0d0, 2.0d0, 3.0d0, 4.0d0, 5.0d0
  call h('(2(I3),I4)'); write(*, fm) 1, 2, 3, 4, 5, 6, 7, 8, 9
  call h('(5X,10E12.5)'); write(*, fm) 1d0, 2d0, 3d0, 4d0, 5d0, 6d0, 7d0, 8d0, 9d0, 10d0, 11d0, 12d0
  call h('(1P,1X,I6,4X,6(E12.5,4X))'); write(*, fm) 17, 1d0, 2d0, 3d0, 4d0, 5d0, 6d0, 7d0, 8d0
  call h('(2(2(I2,''.''),''|''))'); write(*, fm) 1, 2, 3, 4, 5, 6

  ! --- tabs
  call h('(A,T10,A,TL3,A)'); write(*, fm) 'abc', 'def', 'X'
  call h('(A,TR3,A,T2,A)'); write(*, fm) 'abcdef', 'g', 'Z'
  call h('(T5,A,T1,A)'); write(*, fm) 'xy', 'ab'
  call h('(A,TL10,A)'); write(*, fm) 'abc', 'Q'
  call h('(A,I5,3X)'); write(*, fm) '[', 1
  call h('(3X)'); write(*, fm)
  call h('(T20,A)'); write(*, fm) 'x'
  call h('(A,T3,''XY'')'); write(*, fm) 'abcdef'

  ! --- $ leaves the record open for the next write
  call h('(A,$)'); write(*, fm) 'abc'; write(*, '(A)') '|'
  call h('(A,I5,3X,$)'); write(*, fm) '[', 1; write(*, '(A)') ']'
  call h('(I3,/,$)'); write(*, fm) 5; write(*, '(A)') '|'
  call h('(A,$)'); write(*, fm); write(*, '(A)') '|'
  call h('(A,/,A,$)'); write(*, fm) 'jkl', 'mno'; write(*, '(A)') 'pqr'

  ! --- spelling: case, blanks, optional commas
  call h('(i5,f8.2,e12.4,a,l2,1pd10.2)'); write(*, fm) 1, 2.5d0, 3.5d0, 'x', .true., 4.5d0
  call h('( 1P E 12.5 , 2 X , I 5 )'); write(*, fm) 1.5d0, 7
  call h('(I5I3,5XI3,2(I3)I4,T3I3,I5/I3)'); write(*, fm) 1, 2, 3, 4, 5, 6, 7, 8, 9

  ! --- formats of the listings
  call h('(13X,I7,6X,1P,E12.5,10X,I7,6X,E12.5)'); write(*, fm) 12, 1.25d-3, 345, -6.5d4
  call h('(1X,I6,2X,1P,2(2X,E11.4),2X,0P,F8.2,3X,1P,4(2X,E11.4))')
  write(*, fm) 7, 1.5d0, -2.5d-7, 45.678d0, 1d0, 2d0, 3d0, 4d0
  call h('(1X,I4,2X,G12.5,2X,G17.10,2X,G17.10)'); write(*, fm) 3, 0.5d0, 1234.5678d0, 1.0d-3
  call h('(3X,I5,6X,1PE10.3,4X,I5,16X,I5)'); write(*, fm) 1, 0.12345d0, 2, 3
  call h('(15X,''Coefficient...='',E12.5)'); write(*, fm) 2.1d5

contains

  subroutine h(f)
    character(len=*), intent(in) :: f
    fm = f
    write(*, '(A,A)') '@@ ', f
  end subroutine h

end program format_table
