[playlist]
File1=tone.mp3
Title1=Tone
NumberOfEntries=1
Version=2
