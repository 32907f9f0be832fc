! Positioning of formatted sequential files, as the file layer follows it:
! backspace after a read that met the end of file, rewriting in the middle,
! a CR before the LF, a last line without LF, closing after a non-advancing
! write, and a read after the end of file.  Output: units_positioning.out.
! Build and run in an empty directory: gfortran units_positioning.f90 && ./a.out
program t
  implicit none
  character(len=20) :: s
  integer :: ios
  open(10, file='a.txt', status='replace')
  write(10,'(A)') 'one'
  write(10,'(A)') 'two'
  write(10,'(A)') 'three'
  close(10)
  open(10, file='a.txt', status='old')
  do
    read(10,'(A)',iostat=ios) s
    if (ios /= 0) exit
  end do
  print *, 'eof ios', ios
  backspace(10)
  read(10,'(A)',iostat=ios) s
  print *, 'after backspace read ios', ios, trim(s)
  backspace(10)
  backspace(10)
  read(10,'(A)',iostat=ios) s
  print *, 'after 2 backspaces read ios', ios, trim(s)
  backspace(10)
  backspace(10)
  write(10,'(A)') 'TWO'
  close(10)
  open(10, file='a.txt', status='old')
  do
    read(10,'(A)',iostat=ios) s
    if (ios /= 0) exit
    print *, 'rec: ', trim(s)
  end do
  close(10)
  ! CRLF and missing final newline
  open(11, file='b.txt', access='stream', form='unformatted', status='replace')
  write(11) 'ab'//char(13)//char(10)//'cd'
  close(11)
  open(10, file='b.txt', status='old')
  s = ''
  read(10,'(A)',iostat=ios) s
  print *, 'crlf', ios, len_trim(s), ichar(s(3:3))
  read(10,'(A)',iostat=ios) s
  print *, 'last', ios, trim(s)
  read(10,'(A)',iostat=ios) s
  print *, 'eof', ios
  backspace(10)
  backspace(10)
  read(10,'(A)',iostat=ios) s
  print *, 'after eof+2bs', ios, trim(s)
  close(10)
  ! non-advancing then close
  open(10, file='c.txt', status='replace')
  write(10,'(A)',advance='no') 'xy'
  close(10)
  open(10, file='c.txt', status='old', access='stream', form='unformatted')
  inquire(10, size=ios)
  print *, 'c size', ios
  close(10)
  ! read at eof twice
  open(10, file='a.txt', status='old')
  do
    read(10,'(A)',iostat=ios) s
    if (ios /= 0) exit
  end do
  read(10,'(A)',iostat=ios) s
  print *, 'second read after eof', ios
  close(10)
end program
