<!-- Formquill 1.1.2 2026/03/04 05:06:07-->
<!-- #include File="database.asp" -->
<%
    Dim idx
    Dim ErrDesc
    Dim Page 
    
    Set Rs = server.CreateObject("adodb.recordset")
    Set Rs = Session("Rs")
    
   On Error Resume Next
         
   Rs.AddNew 
     
   For idx = 0 to Rs.Fields.count -1 
        Rs(idx) = Request("txtfield" & idx)
   next 
   
   Rs.Update
   
    if err.number <> 0 then
        
        ErrDesc  = err.Description 
        
        Rs.CancelUpdate 
        
        Response.Write ErrDesc
        
        Response.End 
                        
    end if
    
    Set Session("Rs") = Rs
    
    Response.Redirect "edit.asp?mode=1"
    
%>
