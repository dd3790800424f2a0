<!-- Formquill 1.1.2 2026/03/04 05:06:07-->
<!-- #include File="database.asp" -->
<%    
    On Error Resume Next
    
    Set Rs = server.CreateObject("adodb.recordset")

    Set Rs = Session("Rs")
    
   Rs.Requery 
    
    
    if len(Request("Sort")) > 0 then
        
    
        if Rs.Sort=Request("Sort") & " ASC"  then
            
            Rs.Sort = Request("Sort") & " DESC"
            
        else
            
            Rs.Sort = Request("Sort")  & " ASC"
            
        end if
        
    end if
    
    Rs.AbsolutePage = 1
    Rs.MoveFirst
    
    Response.Redirect "edit.asp"
    
    
%>
