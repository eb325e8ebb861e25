REM note
COPY /B "a.000"+"a 100%%.001" "a.avi"
COPY /B "a.avi"+"a.002" "a.avi"
