! Decimal images behind the number-writing tests: each value written as
! "(1X,F49.24)" and as "(1X,1PE32.22E5,17X)".  The last rows are exact
! ties at the image's last digit: the run-time library rounds them to even
! (…7812|5 stays …7812, …085937|5 becomes …085938), as std::to_chars does.
! Build and run: gfortran number_images.f90 -o number_images && ./number_images
program number_images
  implicit none
  double precision :: values(12)
  integer :: k
  values = [1.5d-7, 2d0/3d0, 1d0/3d0, 9.96d-7, 9.96d99, 999999999999999.9d0, &
            1d-4, 0.0999d0, 9.99d-6, 4.9406564584124654d-324, &
            1d0 + 2d0**(-23), 1d0 + 3d0*2d0**(-25)]
  do k = 1, size(values)
    write(*,'(1X,F49.24,A)') values(k), '|'
    write(*,'(1X,1PE32.22E5,17X,A)') values(k), '|'
  end do
end program number_images
