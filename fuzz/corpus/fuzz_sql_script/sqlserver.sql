create table [a;b] (x int)
GO
insert into [a;b] values (1); /* ; */ select 'x;y'
go
